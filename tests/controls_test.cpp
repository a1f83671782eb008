// The controls, through the automation driver: a tap on any part of any armed button, the
// pictures that let taps through to the touch pad, held keys and pad buttons, the About
// screen's fade-out, and the keyboard focus of the screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "actors/player.h"
#include "actors/turret.h"
#include "app/about.h"
#include "app/key_focus.h"
#include "app/main.h"
#include "level/level_controller.h"
#include "support/harness.h"

namespace {

using testing_support::Game;

game::main& shell(Game& g) {
  return *g.as<game::main>("");
}

std::string at(double x, double y) {
  return std::to_string(x) + " " + std::to_string(y);
}

bool inside(const rt::DisplayObject* outer, const rt::DisplayObject* o) {
  for (; o; o = o->parent())
    if (o == outer) return true;
  return false;
}

int clicks(Game& g) {
  int n = 0;
  for (const auto& e : g.events())
    if (e["kind"] == "sound" && e["name"] == "clickSound" && e["action"] == "play") ++n;
  return n;
}

// ---- Screens as a player reaches them (the title's intro over, each screen open and armed)

void onTitle(Game& g) {
  g.wait(2000);
}
void onAbout(Game& g) {
  g.wait(2000);
  g.tap("_coperta/aboutbtn");
  g.wait(1200);
}
void onSelect(Game& g) {
  g.wait(2000);
  g.tap("_coperta/playbtn");
  g.wait(3500);
}
void behindBanner(Game& g) {
  g.enterLevel(1);
}
void inPlay(Game& g) {
  g.playLevel(1);
}

game::LevelController& level1(Game& g) {
  return *shell(g)._level[0];
}
bool figureLocked(Game& g) {
  return !level1(g)._playerA->hasKeyboard();
}

// ---- A tap on every part of every armed button

struct ButtonCase {
  const char* what;
  void (*reach)(Game&);
  const char* path;
  rt::TapKind kind;   // a click needs press and release on the button; a press, only the press
  std::size_t parts;  // how many parts a finger can land on, at least
  bool (*answered)(Game&);
};

const ButtonCase kButtons[] = {
    {"Play", onTitle, "_coperta/playbtn", rt::TapKind::Click, 3,
     [](Game& g) { return shell(g)._selectLevel->y == 0; }},
    {"About", onTitle, "_coperta/aboutbtn", rt::TapKind::Click, 3,
     [](Game& g) { return shell(g)._about->y == 0 && shell(g)._about->isPlaying(); }},
    {"Exit", onTitle, "_coperta/exitbtn", rt::TapKind::Press, 3,
     [](Game& g) {
       g.wait(800);
       return g.runtime.exitRequested();
     }},
    {"About's Back", onAbout, "_about/back", rt::TapKind::Click, 2,
     [](Game& g) { return g.find("_coperta/playbtn")->armed(rt::TapKind::Click); }},
    {"the music switch", onAbout, "_about/musicBtn", rt::TapKind::Click, 2,
     [](Game& g) { return !shell(g).musicBoolean; }},
    {"the effects switch", onAbout, "_about/soundFx", rt::TapKind::Click, 2,
     [](Game& g) { return !shell(g).soundFxBoolean; }},
    // A point answers as itself wherever it is tapped: one part.
    {"a level's point", onSelect, "_selectLevel/point1", rt::TapKind::Click, 1,
     [](Game& g) { return shell(g)._level[0] != nullptr; }},
    {"the level select's Back", onSelect, "_selectLevel/__backToMenu", rt::TapKind::Click, 2,
     [](Game& g) { return g.find("_coperta/playbtn")->armed(rt::TapKind::Click); }},
    {"the intro banner", behindBanner, "_level1/_medievalBanner", rt::TapKind::Click, 2,
     [](Game& g) { return !level1(g)._medievalBanner->armed(rt::TapKind::Click); }},
    {"the level's Back", inPlay, "_level1/_backToMenu", rt::TapKind::Click, 2,
     [](Game& g) { return level1(g).countdown_number == 1; }},
    {"the pad's up", inPlay, "_level1/_touchController/up", rt::TapKind::Press, 1, figureLocked},
    {"the pad's down", inPlay, "_level1/_touchController/down", rt::TapKind::Press, 1,
     [](Game& g) { return level1(g)._playerA->i_tempNR_TOfindPlayerAintoBoardArray == 2; }},
    {"the pad's left", inPlay, "_level1/_touchController/left", rt::TapKind::Press, 1, figureLocked},
    {"the pad's right", inPlay, "_level1/_touchController/righte", rt::TapKind::Press, 1,
     [](Game& g) { return level1(g)._playerA->j_tempNR_TOfindPlayerAintoBoardArray == 2; }},
    {"the pad's bomb", inPlay, "_level1/_touchController/putBomb", rt::TapKind::Press, 1,
     [](Game& g) { return level1(g).countBomb == 24; }},
};

struct Part {
  std::string name;
  double x, y;
};

// A point on each part of `button` that a finger can land on (the innermost object that takes
// the tap there), found by hit testing a grid over it.
std::vector<Part> partsOf(Game& g, const rt::DisplayObject& button) {
  std::vector<Part> parts;
  std::vector<const rt::DisplayObject*> seen;
  const rt::Rect b = button.bounds();
  for (double y = b.y + 1; y < b.y + b.h; y += 2)
    for (double x = b.x + 1; x < b.x + b.w; x += 2) {
      const rt::DisplayObject* hit = g.runtime.hitTest(x, y);
      if (!inside(&button, hit) || std::find(seen.begin(), seen.end(), hit) != seen.end()) continue;
      seen.push_back(hit);
      parts.push_back({hit->name.empty() ? hit->className() : hit->name, x, y});
    }
  return parts;
}

TEST(Taps, AnyPartOfAnArmedButtonToAnyOtherOfItIsATap) {
  for (const ButtonCase& c : kButtons) {
    std::vector<Part> parts;
    {
      Game g;
      c.reach(g);
      parts = partsOf(g, *g.find(c.path));
    }
    ASSERT_GE(parts.size(), c.parts) << c.what;
    for (const Part& press : parts)
      for (const Part& release : parts) {
        Game g;
        c.reach(g);
        g.script("press " + at(press.x, press.y) + "\nrelease " + at(release.x, release.y) + "\n");
        EXPECT_TRUE(c.answered(g)) << c.what << ": pressed on " << press.name << ", released on "
                                   << release.name;
      }
  }
}

TEST(Taps, ReleasedOffTheButtonOnlyAPressAnswers) {
  for (const ButtonCase& c : kButtons) {
    Game g;
    c.reach(g);
    const rt::DisplayObject* button = g.find(c.path);
    const rt::Rect b = button->bounds();
    // Just above it (below it for one at the top): the screen, or a button beside it.
    const double x = b.x + b.w / 2, y = b.y > 60 ? b.y - 25 : b.y + b.h + 25;
    ASSERT_FALSE(inside(button, g.runtime.hitTest(x, y))) << c.what;
    const std::vector<Part> parts = partsOf(g, *button);
    g.events();
    g.script("press " + at(parts.front().x, parts.front().y) + "\nrelease " + at(x, y) + "\n");
    EXPECT_EQ(c.answered(g), c.kind == rt::TapKind::Press) << c.what;
  }
}

TEST(Taps, PressedBesideAButtonAndReleasedOnItIsNoTap) {
  Game g;
  onTitle(g);
  g.events();
  // From About to Play, and from the title's face to Play: neither is a tap on Play.
  g.script("press 130 298\nrelease 130 228\npress 130 150\nrelease 130 228\n");
  EXPECT_NE(shell(g)._selectLevel->y, 0);
  EXPECT_NE(shell(g)._about->y, 0);
  EXPECT_EQ(clicks(g), 0);
}

// ---- Pictures over the touch pad

struct PictureCase {
  const char* what;
  int level;
  // Finds the picture in a running level (and does what it takes to make one), or null.
  std::function<rt::DisplayObject*(Game&, game::LevelController&)> make;
};

const PictureCase kPictures[] = {
    {"a bomb", 1,
     [](Game& g, game::LevelController& lc) {
       g.key(32);
       g.wait(400);
       return lc.getChildByName("bomb");
     }},
    {"a blast clip", 1,
     [](Game& g, game::LevelController& lc) {
       g.script("key 32\nwait 400\nkey 39\nwait 400\nkey 39\nwait 2250\n");  // out of reach, then the blast
       return lc.getChildByName("poof");
     }},
    {"the key", 1, [](Game&, game::LevelController& lc) { return lc.getChildByName("_key"); }},
    {"the power-up", 2, [](Game&, game::LevelController& lc) { return lc.getChildByName("_thunder"); }},
    {"the turret's projectile", 5,
     [](Game& g, game::LevelController& lc) -> rt::DisplayObject* {
       for (int n = 0; n < 600 && (!lc._reclaimer || lc._reclaimer->particlesArray.empty()); ++n) g.wait(10);
       return lc._reclaimer && !lc._reclaimer->particlesArray.empty() ? lc._reclaimer->particlesArray[0].get()
                                                                      : nullptr;
     }},
};

TEST(Pictures, OverThePadTheyLetItsTapsThrough) {
  for (const PictureCase& c : kPictures) {
    rt::Options o = Game::defaults();
    o.documents = testing_support::freshDir("pictures");
    std::filesystem::create_directories(o.documents / "gravok");
    std::ofstream(o.documents / "gravok" / "level.txt") << "9";
    Game g(o);
    g.wait(2000);
    game::LevelController* lc = g.playLevel(c.level);
    ASSERT_NE(lc, nullptr) << c.what;
    rt::DisplayObject* picture = c.make(g, *lc);
    ASSERT_NE(picture, nullptr) << c.what;
    ASSERT_TRUE(lc->_playerA->hasKeyboard()) << c.what << ": the figure takes input";
    // Laid over the pad's up button, above everything on the board.
    rt::DisplayObject* up = lc->_touchController->getChildByName("up");
    const rt::Rect u = up->bounds();
    picture->x += u.x + u.w / 2 - (picture->bounds().x + picture->bounds().w / 2);
    picture->y += u.y + u.h / 2 - (picture->bounds().y + picture->bounds().h / 2);
    picture->alpha = 1;
    rt::DisplayObject* top = picture;
    while (top->parent() != lc) top = top->parent();
    lc->moveToTop(top);
    ASSERT_TRUE(picture->bounds().contains(u.x + u.w / 2, u.y + u.h / 2)) << c.what;
    g.script("pointer " + at(u.x + u.w / 2, u.y + u.h / 2) + "\n");
    EXPECT_FALSE(lc->_playerA->hasKeyboard()) << c.what << " took the pad's tap";
    std::filesystem::remove_all(o.documents);
  }
}

// ---- Held keys and pad buttons in play

struct HoldCase {
  const char* what;
  std::string script;  // from the figure at (1, 1) of level 1, armed; {right} and {bomb} stand
                       // for the centres of those pad buttons
  int row, col;
  int bombs = 25;
};

const HoldCase kHolds[] = {
    {"a held arrow key walks a step at once and one at each re-arm",
     "hold 39\nwait 1100\nkeyup 39\nwait 2000\n", 1, 4},
    {"up to the brick, and no further", "hold 39\nwait 4000\nkeyup 39\n", 1, 6},
    {"a held pad arrow walks the same", "press {right}\nwait 1100\nrelease {right}\nwait 2000\n", 1, 4},
    {"a pad arrow released off the pad stops too", "press {right}\nwait 500\nrelease 400 100\nwait 2000\n", 1,
     3},
    {"a cancelled touch stops the walk", "press {right}\nwait 500\ncancel\nwait 2000\n", 1, 3},
    {"the window losing the focus stops a held key", "hold 39\nwait 500\nblur\nwait 2000\n", 1, 3},
    {"and a held pad arrow", "press {right}\nwait 500\nblur\nwait 2000\n", 1, 3},
    // Right at 0; down held from 100 leads at the re-arms (it is blocked: it only turns the
    // figure); let go at 900, right walks on at the next re-arm.
    {"the arrow pressed last leads",
     "hold 39\nwait 100\nhold 40\nwait 800\nkeyup 40\nwait 400\nkeyup 39\nwait 2000\n", 1, 3},
    // A press inside the lock is lost; a key held through it walks at the re-arm.
    {"a press in the lock is lost", "key 39\nwait 100\nkey 39\nwait 2000\n", 1, 2},
    {"a hold begun in the lock walks at the re-arm",
     "key 39\nwait 100\nhold 39\nwait 400\nkeyup 39\nwait 2000\n", 1, 3},
    {"a driver key is a single press", "key 39\nwait 2000\n", 1, 2},
    // Held through the whole 3200 ms block and beyond, and the figure armed again meanwhile.
    {"a held bomb key lays one bomb", "hold 32\nwait 400\nkey 39\nwait 400\nkey 39\nwait 5000\nkeyup 32\n", 1,
     3, 24},
    {"a held pad bomb lays one bomb",
     "press {bomb}\nwait 400\nkey 39\nwait 400\nkey 39\nwait 5000\nrelease {bomb}\n", 1, 3, 24},
};

std::string withPad(std::string script, game::LevelController& lc) {
  auto centre = [&](const char* name) {
    const rt::Rect b = lc._touchController->getChildByName(name)->bounds();
    return at(b.x + b.w / 2, b.y + b.h / 2);
  };
  for (auto [mark, button] : {std::pair{"{right}", "righte"}, std::pair{"{bomb}", "putBomb"}})
    for (std::size_t p; (p = script.find(mark)) != std::string::npos;)
      script.replace(p, std::string(mark).size(), centre(button));
  return script;
}

TEST(Holds, WalkAtEachReArmAndStopWhenLetGo) {
  for (const HoldCase& c : kHolds) {
    Game g;
    game::LevelController* lc = g.playLevel(1);
    ASSERT_NE(lc, nullptr);
    g.script(withPad(c.script, *lc));
    const game::playerA& f = *lc->_playerA;
    EXPECT_EQ(f.i_tempNR_TOfindPlayerAintoBoardArray, c.row) << c.what;
    EXPECT_EQ(f.j_tempNR_TOfindPlayerAintoBoardArray, c.col) << c.what;
    EXPECT_EQ(f.x, 50.0 * c.col) << c.what << ": the figure stands on its cell";
    EXPECT_EQ(lc->countBomb, c.bombs) << c.what;
    EXPECT_TRUE(lc->_playerATRAIESTE) << c.what;
  }
}

TEST(Holds, RecordedAndPlayedBackTheyWalkTheSame) {
  std::ostringstream record;
  std::string recorded;
  rt::Ms end = 0;
  {
    Game g;
    game::LevelController* lc = g.playLevel(1);
    {
      rt::Recorder r(g.runtime, record, "");
      g.script(
          withPad("hold 40\nwait 500\nkeyup 40\nwait 300\npress {right}\nwait 900\nblur\nwait 500\n", *lc));
    }
    recorded = record.str();
    end = lc->_playerA->j_tempNR_TOfindPlayerAintoBoardArray * 100 +
          lc->_playerA->i_tempNR_TOfindPlayerAintoBoardArray;
  }
  EXPECT_NE(recorded.find("hold 40\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("keyup 40\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("blur\n"), std::string::npos) << recorded;
  Game g;
  game::LevelController* lc = g.playLevel(1);
  g.script(recorded);
  EXPECT_EQ(lc->_playerA->j_tempNR_TOfindPlayerAintoBoardArray * 100 +
                lc->_playerA->i_tempNR_TOfindPlayerAintoBoardArray,
            end);
}

// ---- The About screen's fade-out

struct FadeCase {
  const char* what;
  std::string script;  // 500 ms into the fade
  bool (*check)(Game&);
};

const FadeCase kFades[] = {
    {"Play answers at once", "tap _coperta/playbtn\n", [](Game& g) { return shell(g)._selectLevel->y == 0; }},
    {"Exit answers at once", "tap _coperta/exitbtn\nwait 800\n",
     [](Game& g) { return g.runtime.exitRequested(); }},
    // The fading screen is not opened again under its own fade: the title's About waits.
    {"About does not reopen it", "tap _coperta/aboutbtn\nwait 1500\n",
     [](Game& g) { return shell(g)._about->y == -900 && !shell(g)._about->isPlaying(); }},
    {"the keyboard's focus skips About", "focus 40\nfocus 40\nfocus 13\nwait 800\n",
     [](Game& g) { return g.runtime.exitRequested(); }},
    {"the fading switches take no taps", "tap _about/musicBtn\ntap _about/soundFx\n",
     [](Game& g) { return shell(g).musicBoolean && shell(g).soundFxBoolean; }},
    {"once it is stowed, About opens it again", "wait 1500\ntap _coperta/aboutbtn\n",
     [](Game& g) { return shell(g)._about->y == 0 && shell(g)._about->isPlaying(); }},
};

TEST(AboutFade, TheTitleAnswersAtOnceButAboutWaitsForTheFade) {
  for (const FadeCase& c : kFades) {
    Game g;
    onAbout(g);
    g.script("tap _about/back\nwait 500\n" + c.script);
    EXPECT_TRUE(c.check(g)) << c.what;
  }
}

// ---- The keyboard focus of the screens

rt::DisplayObject* focused(Game& g) {
  auto mark = shell(g).keyFocus().mark();
  return mark ? mark->button : nullptr;
}
std::string focusedName(Game& g) {
  rt::DisplayObject* b = focused(g);
  return b ? b->name : "(none)";
}

TEST(Focus, ShownOnlyOnceAKeyUsesItAndMovedByTheArrows) {
  struct Step {
    const char* script;
    const char* focused;
  };
  const struct {
    const char* what;
    void (*reach)(Game&);
    std::vector<Step> steps;
  } cases[] = {
      {"title",
       onTitle,
       {{"", "(none)"},
        {"focus 38\n", "playbtn"},  // the first arrow only shows it
        {"focus 40\n", "aboutbtn"},
        {"focus 40\n", "exitbtn"},
        {"focus 40\n", "exitbtn"},  // nothing further down
        {"focus 39\n", "exitbtn"},
        {"focus 38\nfocus 38\n", "playbtn"}}},
      {"About: its own buttons only, the title beneath it takes none",
       onAbout,
       {{"focus 40\n", "back"},
        {"focus 38\n", "musicBtn"},
        {"focus 39\n", "soundFx"},
        {"focus 37\n", "musicBtn"}}},
      {"level select, level 1 open: Back until the points answer, then the point",
       [](Game& g) {
         g.wait(2000);
         g.tap("_coperta/playbtn");
         g.wait(1000);
       },
       {{"focus 40\n", "__backToMenu"}, {"wait 2500\n", "point1"}, {"focus 37\n", "__backToMenu"}}},
      {"behind the banner: the banner", behindBanner, {{"focus 40\n", "_medievalBanner"}}},
      {"in play: nothing (the keys are the figure's)", inPlay, {{"focus 40\nfocus 40\n", "(none)"}}},
  };
  for (const auto& c : cases) {
    Game g;
    c.reach(g);
    for (const Step& s : c.steps) {
      g.script(s.script);
      EXPECT_EQ(focusedName(g), s.focused) << c.what << ", after: " << s.script;
    }
  }
}

TEST(Focus, OnTheLevelSelectItGoesToTheNewestLevelAndAlongThePath) {
  rt::Options o = Game::defaults();
  o.documents = testing_support::freshDir("focus");
  std::filesystem::create_directories(o.documents / "gravok");
  std::ofstream(o.documents / "gravok" / "level.txt") << "9";
  Game g(o);
  onSelect(g);
  g.script("focus 40\n");
  EXPECT_EQ(focusedName(g), "point9");
  // Along the map: each arrow to the nearest point that way.
  const std::pair<const char*, const char*> moves[] = {
      {"focus 37\n", "point8"}, {"focus 40\n", "point7"}, {"focus 39\n", "point6"},
      {"focus 39\n", "point5"}, {"focus 39\n", "point4"}, {"focus 40\n", "point3"},
      {"focus 37\n", "point2"}, {"focus 37\n", "point1"}, {"focus 37\n", "__backToMenu"}};
  for (const auto& [key, want] : moves) {
    g.script(key);
    EXPECT_EQ(focusedName(g), want) << key;
  }
  std::filesystem::remove_all(o.documents);
}

TEST(Focus, EnterAndSpaceTapTheFocusedButton) {
  struct Case {
    const char* what;
    void (*reach)(Game&);
    std::string keys;
    bool (*done)(Game&);
  };
  const Case cases[] = {
      {"Enter on the title plays", onTitle, "focus 13\n",
       [](Game& g) { return shell(g)._selectLevel->y == 0; }},
      {"Space on About", onTitle, "focus 40\nfocus 40\nfocus 32\n",
       [](Game& g) { return shell(g)._about->y == 0; }},
      {"Exit answers its press", onTitle, "focus 40\nfocus 40\nfocus 40\nfocus 13\nwait 800\n",
       [](Game& g) { return g.runtime.exitRequested(); }},
      {"a switch", onAbout, "focus 40\nfocus 38\nfocus 32\n", [](Game& g) { return !shell(g).musicBoolean; }},
      {"a point starts its level", onSelect, "focus 13\n",
       [](Game& g) { return shell(g)._level[0] != nullptr; }},
      {"the banner starts play", behindBanner, "focus 32\nwait 1100\n",
       [](Game& g) { return level1(g)._playerA->parent() != nullptr; }},
  };
  for (const Case& c : cases) {
    Game g;
    c.reach(g);
    g.script(c.keys);
    EXPECT_TRUE(c.done(g)) << c.what;
  }
}

TEST(Focus, TheDriversKeysAndTheDumpAreAsTheyWere) {
  // The driver's `key` is a key-down of the whole app: on the screens nobody listens for it.
  Game plain, keyed;
  onTitle(plain);
  onTitle(keyed);
  keyed.script("key 40\nkey 13\nkey 32\n");
  EXPECT_EQ(keyed.find("_selectLevel")->y, -500);
  EXPECT_EQ(focused(keyed), nullptr);
  // The mark stands outside the app's tree: a dump with the focus shown is the dump without.
  keyed.script("focus 40\nfocus 40\n");
  ASSERT_NE(focused(keyed), nullptr);
  EXPECT_EQ(rt::Driver::stateHash(*keyed.runtime.root()), rt::Driver::stateHash(*plain.runtime.root()));
}

TEST(Focus, TheMarkIsDrawnAroundTheButtonAtItsAlpha) {
  struct Recording final : rt::Renderer {
    std::vector<std::pair<std::string, rt::Rect>> images;
    double alpha = -1;
    void drawImage(const std::string& image, const rt::Rect& dest, double a) override {
      if (image.rfind("focus_", 0) == 0) images.push_back({image, dest}), alpha = a;
    }
    void drawText(const rt::TextDraw&) override {}
    void fillRect(const rt::Rect&, rt::Color, double) override {}
    void drawMesh(const std::string&, double, double, const std::vector<rt::MeshVertex>&,
                  const std::vector<int>&, double) override {}
  };
  Game g;
  onSelect(g);
  g.script("tap _selectLevel/__backToMenu\nwait 1000\nfocus 40\n");  // the title, fading in again
  Recording r;
  g.runtime.renderWhole(r);
  ASSERT_EQ(r.images.size(), 4u);
  const rt::Rect play = g.find("_coperta/playbtn")->bounds();
  for (const auto& [image, dest] : r.images) {
    EXPECT_EQ(dest.w, game::FocusMark::kCorner) << image;
    const bool right = image == "focus_tr" || image == "focus_br",
               bottom = image == "focus_bl" || image == "focus_br";
    EXPECT_DOUBLE_EQ(right ? dest.x + dest.w : dest.x,
                     right ? play.x + play.w + game::FocusMark::kOutset : play.x - game::FocusMark::kOutset)
        << image;
    EXPECT_DOUBLE_EQ(bottom ? dest.y + dest.h : dest.y,
                     bottom ? play.y + play.h + game::FocusMark::kOutset : play.y - game::FocusMark::kOutset)
        << image;
  }
  EXPECT_NEAR(r.alpha, g.find("_coperta")->alpha, 1e-9);
  EXPECT_LT(r.alpha, 1);
}

}  // namespace
