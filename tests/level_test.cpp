// The level controller: board building, key and power-up placement, the countdown and the ways
// a level ends and hands back to the level-select screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actors/player.h"
#include "actors/turret.h"
#include "actors/walker.h"
#include "app/main.h"
#include "level/level_controller.h"
#include "level/level_table.h"
#include "runtime/json_fields.h"
#include "support/harness.h"

namespace {

using game::LevelController;
using testing_support::Game;

// Row and column are joined without a separator. This stays unambiguous because rows run from 0 to
// 9 and take one digit: row 1, column 10 gives 110, which can only be read as row 1.
std::string cellName(const char* prefix, int i, int j) {
  return prefix + std::to_string(i) + std::to_string(j);
}

// Shared set-up for the level tests. g must be declared before shell, which is looked up in it
// during initialisation. lc holds the level started last, so after a second start() the helpers
// refer to the new level.
struct LevelTest : ::testing::Test {
  Game g;
  game::main* shell = dynamic_cast<game::main*>(g.find(""));
  std::shared_ptr<LevelController> lc;

  // Creates level n the way the level-select screen does and puts it on the screen.
  LevelController& start(int n) {
    // The level now has several owners: lc, the shell's slot n - 1 and, once added, the display
    // list. All of them must let go before it can be destroyed.
    lc = std::make_shared<LevelController>(g.runtime, n);
    shell->_level[n - 1] = lc;
    shell->addChild(lc);
    return *lc;
  }
  // Built from the current level's number, so start() must have run first.
  std::string path() const { return "_level" + std::to_string(lc->number); }
  // Taps the intro banner and waits for its slide to finish: play is running from here on.
  void play() {
    // In a helper, ASSERT ends only the helper; the calling test carries on after a failed tap.
    ASSERT_TRUE(g.tap(path() + "/_medievalBanner"));
    g.wait(1000);
  }
  // Sound events since the last call, as "action name".
  std::vector<std::string> sounds() {
    // g.events() hands over the events of other kinds as well, and they are dropped here. A test
    // that also needs file events has to call g.events() once itself and sort the result.
    std::vector<std::string> out;
    for (const auto& e : g.events())
      if (e["kind"] == "sound")
        out.push_back(e["action"].get<std::string>() + " " + e["name"].get<std::string>());
    return out;
  }
  static bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  // Brings the count to its last second; the next tick takes it to 0.
  void lastSecond() { lc->countdown_number = 1; }
  // The progress file's text; empty when there is none.
  std::string progress() const {
    std::ifstream in(g.documents() / "gravok/level.txt");
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
};

// ---- Board

TEST_F(LevelTest, BoardShowsTheLayoutWithEachPartAtItsDepth) {
  start(1);
  const auto& layout = *game::levelRow(1).layout;
  EXPECT_EQ(lc->level, layout);
  // A missing child gives -1, below any real index, so a check that expects that part above
  // another one fails instead of crashing.
  auto depth = [this](const std::string& name) {
    rt::DisplayObject* o = lc->getChildByName(name);
    return o ? static_cast<int>(lc->childIndex(o)) : -1;
  };

  // Each cell: a ground tile a pixel up and left of the cell, and its cell tile showing the
  // layout's value, both standing still.
  int highestGround = -1, lowestTile = 1 << 30;
  for (int i = 0; i < game::kBoardRows; ++i)
    for (int j = 0; j < game::kBoardCols; ++j) {
      auto* ground = dynamic_cast<rt::Clip*>(lc->getChildByName(cellName("grass", i, j)));
      auto* tile = dynamic_cast<rt::Clip*>(lc->getChildByName(LevelController::brickName(i, j)));
      ASSERT_TRUE(ground && tile) << i << "," << j;
      EXPECT_EQ(ground->className(), "brick");
      // The offset grows with the column: x is -1 for column 0, 48 for column 1 and 636 for column
      // 13. Ground tiles therefore step by 49 pixels, cell tiles by 50.
      EXPECT_EQ(ground->x, 50 * j - (j + 1));
      EXPECT_EQ(ground->y, 50 * i - (i + 1));
      EXPECT_EQ(ground->currentFrame(), 1);
      EXPECT_EQ(tile->className(), "brick");
      EXPECT_EQ(tile->x, 50 * j);
      EXPECT_EQ(tile->y, 50 * i);
      // Frames count from 1 and cell values from 0, so a free cell shows frame 1 and a brick frame
      // 3.
      EXPECT_EQ(tile->currentFrame(), layout[i][j] + 1) << tile->name;
      EXPECT_FALSE(ground->isPlaying() || tile->isPlaying()) << i << "," << j;
      // Keeping only the topmost ground tile and the lowest cell tile lets a single comparison
      // below speak for all 140 cells.
      highestGround = std::max(highestGround, depth(ground->name));
      lowestTile = std::min(lowestTile, depth(tile->name));
    }

  // Ground under everything; the key between the ground and the bricks that hide it; the door
  // over its cell; the banner over the board; the HUD boxes on top.
  EXPECT_LT(highestGround, depth("_key"));
  EXPECT_LT(depth("_key"), lowestTile);
  EXPECT_GT(depth("_doors"), depth(LevelController::brickName(game::kDoorCell.row, game::kDoorCell.col)));
  EXPECT_GT(depth("_medievalBanner"), depth("_doors"));
  EXPECT_GT(depth("countdownTXT"), depth("_medievalBanner"));
  EXPECT_GT(depth("countBombTXT"), depth("_medievalBanner"));
  // The back button and the decor lie beneath the whole grid of cell tiles.
  EXPECT_GT(lowestTile, std::max(depth("_backToMenu"), depth("_copaci")));

  EXPECT_EQ(lc->_doors->x, 50 * game::kDoorCell.col);
  EXPECT_EQ(lc->_doors->y, 50 * game::kDoorCell.row);
  EXPECT_EQ(lc->_doors->currentFrame(), 1);
  EXPECT_EQ(lc->_backToMenu->x, 675);
  EXPECT_EQ(lc->_backToMenu->y, 65);
  EXPECT_EQ(lc->_copaci->x, 695);
  EXPECT_EQ(lc->_copaci->y, 175);
  EXPECT_EQ(lc->_medievalBanner->x, 150);
  EXPECT_EQ(lc->_medievalBanner->y, 100);
  // Nothing else: two tiles a cell, the back button, the decor, the key, the door, the banner
  // and the two HUD boxes.
  EXPECT_EQ(lc->numChildren(), 2u * game::kBoardRows * game::kBoardCols + 7);
}

TEST_F(LevelTest, CellNamesAreUniqueAndFindTheirCell) {
  start(1);
  std::set<std::string> names;
  // insert() reports false for a name already in the set, so any duplicate among the children
  // fails, not only one among the tiles.
  for (const auto& c : lc->children()) EXPECT_TRUE(names.insert(c->name).second) << c->name;

  struct Case {
    const char* name;
    int i, j;
  };
  // These names could be misread if row and column were split at the wrong digit. The position
  // shows which cell was really found: _brick110 must stand at x 500, y 50.
  for (const Case& c : {Case{"_brick110", 1, 10}, Case{"_brick010", 0, 10}, Case{"_brick10", 1, 0},
                        Case{"_brick812", 8, 12}, Case{"_brick913", 9, 13}}) {
    rt::DisplayObject* t = g.find(path() + "/" + c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->x, 50 * c.j) << c.name;
    EXPECT_EQ(t->y, 50 * c.i) << c.name;
  }
  // The door cell is free ground, drawn below the closed door.
  EXPECT_EQ(dynamic_cast<rt::Clip*>(g.find(path() + "/_brick812"))->currentFrame(), 1);
}

TEST_F(LevelTest, PowerUpClipStandsAboveTheKeyBelowTheBricks) {
  start(2);
  // One more than the 287 children of level 1: the power-up clip.
  ASSERT_EQ(lc->numChildren(), 288u);
  // The back button, the decor and 140 ground tiles take indexes 0 to 141. The key follows at 142,
  // the power-up at 143 and the first cell tile at 144.
  EXPECT_EQ(lc->children()[142]->name, "_key");
  EXPECT_EQ(lc->children()[143]->name, "_thunder");
  EXPECT_EQ(lc->children()[144]->name, "_brick00");
}

TEST_F(LevelTest, ClearBrickKeepsOneTileUnderTheGround) {
  start(1);
  const auto& layout = *game::levelRow(1).layout;
  ASSERT_EQ(layout[1][7], game::kBrick);
  // Three things have to change together: the cell's value, the tile's frame and the tile's depth.
  // The child count stays at 287, so a tile left behind or added twice shows up.
  lc->clearBrick(1, 7);
  EXPECT_EQ(lc->level[1][7], game::kFree);
  int count = 0;
  // Counted by name, because a lookup by name would return one tile and hide a second.
  for (const auto& c : lc->children()) count += c->name == "_brick17";
  EXPECT_EQ(count, 1);
  // The front child is the lowest one, below even the ground tiles.
  auto* tile = dynamic_cast<rt::Clip*>(lc->children().front().get());
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->name, "_brick17");
  EXPECT_EQ(tile->currentFrame(), 1);
  EXPECT_EQ(tile->x, 350);
  EXPECT_EQ(tile->y, 50);
  EXPECT_EQ(lc->numChildren(), 287u);
  // The table's own layout is untouched.
  EXPECT_EQ(layout[1][7], game::kBrick);
}

TEST_F(LevelTest, SecondStartOfALevelShowsTheLayoutAgain) {
  start(1);
  // Changes the first run's board, so the second start proves that the level works on its own copy
  // of the layout.
  lc->clearBrick(1, 7);
  lc->clearBrick(3, 2);
  play();
  lastSecond();
  // 1000 ms bring the tick that ends the level, and 4500 ms more its removal from the screen.
  g.wait(1000 + 4500);
  ASSERT_EQ(lc->parent(), nullptr);

  start(1);
  EXPECT_EQ(lc->level, *game::levelRow(1).layout);
  for (const char* n : {"_brick17", "_brick32"})
    EXPECT_EQ(dynamic_cast<rt::Clip*>(g.find(path() + "/" + n))->currentFrame(), 3) << n;
}

// ---- HUD and banner

TEST_F(LevelTest, BeforeTheTapTheHudShowsTheLevelsBudget) {
  struct Case {
    int level;
    const char* countdown;
    const char* bombs;
    const char* secondLine;
  };
  // The clock shows minutes and seconds: 110 seconds read 01:50, since 110 = 60 + 50. The banner
  // text gives the same budget in plain seconds.
  for (const Case& c : {Case{1, "02:00", "25", "120 seconds and 25 bombs."},
                        Case{2, "01:30", "15", "90 seconds and 15 bombs."},
                        Case{7, "01:50", "20", "110 seconds and 20 bombs."}}) {
    start(c.level);
    EXPECT_EQ(lc->countdownTXT->text, c.countdown) << c.level;
    EXPECT_EQ(lc->countBombTXT->text, c.bombs) << c.level;
    EXPECT_EQ(lc->medievalText->text,
              std::string("Find the key to enter in castle. You have available \n") + c.secondLine);
    // start() only adds a level, so each round takes its own away to keep them from piling up on
    // the shell.
    shell->removeChild(lc.get());
  }
}

TEST_F(LevelTest, HudBoxesShareTheirStyle) {
  start(1);
  struct Case {
    rt::TextField* box;
    double y;
  };
  // The boxes differ only in height on the screen: the clock at y 0, the bomb count at y 35.
  for (const Case& c : {Case{lc->countdownTXT.get(), 0}, Case{lc->countBombTXT.get(), 35}}) {
    EXPECT_EQ(c.box->x, 700);
    EXPECT_EQ(c.box->y, c.y);
    EXPECT_EQ(c.box->width, 99);
    EXPECT_EQ(c.box->height, 30);
    EXPECT_TRUE(c.box->border && c.box->background && c.box->wordWrap);
    EXPECT_EQ(c.box->format.font, "Arial");
    EXPECT_EQ(c.box->format.size, 22);
    EXPECT_TRUE(c.box->format.bold);
    EXPECT_FALSE(c.box->format.underline);
    EXPECT_TRUE(c.box->format.center);
  }
  EXPECT_EQ(lc->myTextFormat.size, 22);
}

// displayForm() returns the text and also leaves its two parts in minute and remainingSeconds: 65
// gives 01:05 with 1 and 5. A negative count is shown as zero, which the turret's ending relies
// on.
TEST_F(LevelTest, DisplayForm) {
  start(1);
  struct Case {
    int s;
    const char* text;
    int minute, seconds;
  };
  for (const Case& c :
       {Case{120, "02:00", 2, 0}, Case{90, "01:30", 1, 30}, Case{65, "01:05", 1, 5}, Case{60, "01:00", 1, 0},
        Case{10, "00:10", 0, 10}, Case{9, "00:09", 0, 9}, Case{0, "00:00", 0, 0}, Case{-1, "00:00", 0, 0}}) {
    EXPECT_EQ(lc->displayForm(c.s), c.text) << c.s;
    EXPECT_EQ(lc->minute, c.minute) << c.s;
    EXPECT_EQ(lc->remainingSeconds, c.seconds) << c.s;
  }
}

// ---- Key and power-up

TEST(DrawIndex, RoundsHalvesUpAndStaysInTheList) {
  struct Case {
    double u;
    int n, k;
  };
  // The expected index is u times (n - 1), with halves rounded up. Over 30 entries 0.017 gives
  // 0.493 and so 0, 0.0173 gives 0.502 and so 1, and 0.5 gives 14.5 and so 15. The values just
  // under 1 must still land on the last entry, and a list of one always gives 0.
  for (const Case& c :
       {Case{0.0, 30, 0}, Case{0.017, 30, 0}, Case{0.0173, 30, 1}, Case{0.5, 30, 15}, Case{0.98, 30, 28},
        Case{0.99, 30, 29}, Case{0.9999999999, 30, 29}, Case{0.4999, 2, 0}, Case{0.5, 2, 1}, Case{0.0, 1, 0},
        Case{0.7, 1, 0}, Case{0.9999999999, 1, 0}})
    EXPECT_EQ(LevelController::drawIndex(c.u, c.n), c.k) << c.u << " over " << c.n;
}

TEST(DrawIndex, FirstAndLastCandidatesHaveHalfWeight) {
  constexpr int n = 5, samples = 40000;
  std::vector<int> hits(n, 0);
  // Evenly spaced midpoints stand in for random numbers, so the counts are exact on each run. With
  // n = 5 index 0 covers u below 0.125, which is 5000 of 40000 samples, and index 1 covers 0.125
  // to 0.375, which is 10000.
  for (int s = 0; s < samples; ++s) ++hits[LevelController::drawIndex((s + 0.5) / samples, n)];
  // Four steps over five candidates: the ends get half a step each, the inner ones a whole step.
  EXPECT_EQ(hits, (std::vector<int>{5000, 10000, 10000, 10000, 5000}));
}

TEST_F(LevelTest, KeyAndPowerUpLieUnderBricksAndShowAfter3500ms) {
  start(2);
  // In these fields the Y part is the row and the X part the column, so level is indexed with Y
  // first while the clip's x comes from X.
  const int kr = lc->pozitiaKEY_InArray_cumArVeniY, kc = lc->pozitiaKEY_InArray_cumArVeniX;
  const int tr = lc->pozitiaThunder_InArray_cumArVeniY, tc = lc->pozitiaThunder_InArray_cumArVeniX;
  ASSERT_EQ(lc->level[kr][kc], game::kBrick);
  ASSERT_EQ(lc->level[tr][tc], game::kBrick);
  rt::DisplayObject* key = g.find(path() + "/_key");
  rt::DisplayObject* thunder = g.find(path() + "/_thunder");
  ASSERT_TRUE(key && thunder);
  EXPECT_EQ(key->className(), "key");
  EXPECT_EQ(thunder->className(), "thunder");
  EXPECT_EQ(key->x, 50 * kc);
  EXPECT_EQ(key->y, 50 * kr);
  EXPECT_EQ(thunder->x, 50 * tc);
  EXPECT_EQ(thunder->y, 50 * tr);
  // The two waits pin the moment to the millisecond. The time runs from the start of the level;
  // the banner has not been tapped.
  g.wait(3499);
  EXPECT_EQ(key->alpha, 0);
  EXPECT_EQ(thunder->alpha, 0);
  g.wait(1);
  EXPECT_EQ(key->alpha, 1);
  EXPECT_EQ(thunder->alpha, 1);
}

TEST_F(LevelTest, LevelOneHidesNoPowerUp) {
  start(1);
  EXPECT_EQ(g.find(path() + "/_thunder"), nullptr);
  // -1 in both fields stands for no power-up. Neither is a valid index, so check for it before
  // using them on the board.
  EXPECT_EQ(lc->pozitiaThunder_InArray_cumArVeniX, -1);
  EXPECT_EQ(lc->pozitiaThunder_InArray_cumArVeniY, -1);
  ASSERT_NE(g.find(path() + "/_key"), nullptr);
  EXPECT_FALSE(lc->_thunderAFostLuat);
}

TEST_F(LevelTest, OneBrickHoldsBothKeyAndPowerUp) {
  // Not on the screen, so the set-up does not run: the test draws its own board.
  lc = std::make_shared<LevelController>(g.runtime, 2);
  // With a single brick the candidate list has one entry, so both draws must choose row 5, column
  // 6, which is x 300 and y 250. The key is added first and stays below the power-up.
  for (auto& r : lc->level) r.fill(game::kFree);
  lc->level[5][6] = game::kBrick;
  lc->calculateAndPutRandomTheKeyAndThunderUnderTheBambus();
  EXPECT_EQ(lc->pozitiaKEY_InArray_cumArVeniY, 5);
  EXPECT_EQ(lc->pozitiaKEY_InArray_cumArVeniX, 6);
  EXPECT_EQ(lc->pozitiaThunder_InArray_cumArVeniY, 5);
  EXPECT_EQ(lc->pozitiaThunder_InArray_cumArVeniX, 6);
  ASSERT_EQ(lc->numChildren(), 2u);
  EXPECT_EQ(lc->children()[0]->name, "_key");
  EXPECT_EQ(lc->children()[1]->name, "_thunder");
  EXPECT_EQ(lc->children()[1]->x, 300);
  EXPECT_EQ(lc->children()[1]->y, 250);
}

TEST_F(LevelTest, EachStartDrawsAnewOnBricksOnly) {
  std::set<std::pair<int, int>> keys;
  bool apart = false;
  // The draws are random, so the test relies on odds: with 29 bricks, twelve independent draws
  // that all agree are next to impossible.
  for (int round = 0; round < 12; ++round) {
    start(2);
    const std::pair<int, int> key{lc->pozitiaKEY_InArray_cumArVeniY, lc->pozitiaKEY_InArray_cumArVeniX};
    const std::pair<int, int> thunder{lc->pozitiaThunder_InArray_cumArVeniY,
                                      lc->pozitiaThunder_InArray_cumArVeniX};
    EXPECT_EQ(lc->level[key.first][key.second], game::kBrick);
    EXPECT_EQ(lc->level[thunder.first][thunder.second], game::kBrick);
    keys.insert(key);
    // Key and power-up may share a brick in a single round, so it is enough that they lie apart
    // once.
    apart = apart || key != thunder;
    shell->removeChild(lc.get());
  }
  EXPECT_GT(keys.size(), 1u);
  EXPECT_TRUE(apart);
}

// ---- Start of play

TEST_F(LevelTest, BannerTapStartsPlayOnce) {
  start(1);
  // The back button does nothing before play.
  ASSERT_TRUE(g.tap(path() + "/_backToMenu"));
  // A working back button would have cut the count to 1.
  EXPECT_EQ(lc->countdown_number, 120);
  ASSERT_TRUE(g.tap(path() + "/_medievalBanner"));
  // The banner stops taking taps at the tap itself, not when its slide ends, so a second tap
  // during the slide cannot start play again.
  EXPECT_FALSE(lc->_medievalBanner->armed(rt::TapKind::Click));
  // One millisecond before the slide ends nothing may have been swapped yet: the banner is still a
  // child and the figure is not.
  g.wait(999);
  EXPECT_EQ(lc->_medievalBanner->parent(), lc.get());
  EXPECT_EQ(lc->_playerA->parent(), nullptr);
  g.wait(1);
  EXPECT_EQ(lc->_medievalBanner->parent(), nullptr);
  EXPECT_EQ(lc->_medievalBanner->y, -400);
  EXPECT_EQ(lc->_playerA->parent(), lc.get());
  // Level 1 has no walkers and no turret.
  EXPECT_EQ(lc->_enemyA->parent(), nullptr);
  EXPECT_EQ(lc->_reclaimer, nullptr);
  // The touch controls are the last child and so lie above everything else in the level.
  EXPECT_EQ(lc->children().back(), lc->_touchController);
  EXPECT_EQ(lc->_touchController->y, 200);
  EXPECT_EQ(lc->_touchController->getChildByName("putBomb")->alpha, 0.6);
  for (const char* b : {"up", "down", "left", "righte"})
    EXPECT_EQ(lc->_touchController->getChildByName(b)->alpha, 0.4) << b;
  ASSERT_NE(lc->countdown_timer, nullptr);
  EXPECT_TRUE(lc->countdown_timer->running());
  EXPECT_TRUE(lc->_backToMenu->armed(rt::TapKind::Click));
}

// The chosen levels cover different flags of the table: level 3 adds walker A alone, level 5
// walker B and the turret, level 6 all of them.
TEST_F(LevelTest, PlayAddsTheLevelsActorsInOrder) {
  struct Case {
    int level;
    std::vector<std::string> added;  // above the HUD boxes, bottom first
  };
  for (const Case& c :
       {Case{3, {"_playerA", "_enemyA", "_touchController"}},
        Case{5, {"_playerA", "_enemyB", "Reclaimer", "_touchController"}},
        Case{6, {"_playerA", "_enemyA", "_enemyB", "_enemyC", "Reclaimer", "_touchController"}}}) {
    start(c.level);
    play();
    std::vector<std::string> added;
    // The bomb box was the topmost child before play, so whatever follows it was added by the
    // start of play. The loop first steps past the box itself.
    auto it = std::find(lc->children().begin(), lc->children().end(), lc->countBombTXT);
    for (++it; it != lc->children().end(); ++it) {
      const auto& o = *it;
      // The turret is recognised by its pointer, so the check does not depend on its name.
      added.push_back(o == lc->_reclaimer ? std::string("Reclaimer") : o->name);
    }
    EXPECT_EQ(added, c.added) << "level " << c.level;
    EXPECT_EQ(lc->_reclaimer != nullptr, game::levelRow(c.level).turret);
    shell->removeChild(lc.get());
  }
}

TEST_F(LevelTest, FirstTickComesTwoSecondsAfterTheTap) {
  start(1);
  // play() is not used because it would already let the first second pass. The slide takes 1000 ms
  // and the first tick comes 1000 ms after it.
  ASSERT_TRUE(g.tap(path() + "/_medievalBanner"));
  lc->countBomb = 24;  // the bomb box changes at ticks only
  g.wait(1999);
  EXPECT_EQ(lc->countdownTXT->text, "02:00");
  EXPECT_EQ(lc->countBombTXT->text, "25");
  g.wait(1);
  EXPECT_EQ(lc->countdownTXT->text, "01:59");
  EXPECT_EQ(lc->countBombTXT->text, "24");
  EXPECT_EQ(lc->countdown_number, 119);
  g.wait(1000);
  EXPECT_EQ(lc->countdownTXT->text, "01:58");
}

// ---- Ends

TEST_F(LevelTest, TimeOutEndsWithCrowdAndNoWrite) {
  start(1);
  play();
  // Lets one ordinary tick go by, so the count is running when it is cut short.
  g.wait(1000);
  lastSecond();
  // Drops what has been logged so far, leaving only the events of the ending tick.
  g.events();
  g.wait(1000);  // T
  EXPECT_EQ(lc->countdown_number, 0);
  EXPECT_EQ(lc->countdownTXT->text, "00:00");
  EXPECT_FALSE(lc->countdown_timer->running());
  EXPECT_FALSE(lc->_playerA->hasKeyboard());
  // Running out of time clears the flags of the walkers as well as the figure's; the other endings
  // leave the walkers' flags set.
  EXPECT_FALSE(lc->_playerATRAIESTE || lc->_enemyATRAIESTE || lc->_enemyBTRAIESTE || lc->_enemyCTRAIESTE);
  // Fetched once and kept, because both the sounds and the absence of file events are checked on
  // the same list.
  const auto events = g.events();
  std::vector<std::string> s;
  for (const auto& e : events) {
    if (e["kind"] == "sound")
      s.push_back(e["action"].get<std::string>() + " " + e["name"].get<std::string>());
    EXPECT_NE(e["kind"], "file");
  }
  EXPECT_EQ(s, (std::vector<std::string>{"stop bgSound", "play crowd", "play timeUpSting"}));

  // The figure is parked 800 ms later.
  g.wait(799);
  EXPECT_TRUE(lc->_playerA->visible);
  g.wait(1);
  EXPECT_FALSE(lc->_playerA->visible);
  EXPECT_EQ(lc->_playerA->x, 0);
  EXPECT_EQ(lc->_playerA->y, 0);
  // No more ticks.
  g.wait(3000);
  EXPECT_EQ(lc->countdown_number, 0);
  // 2 is what finishing level 1 would have written.
  EXPECT_NE(progress(), "2");
}

TEST_F(LevelTest, LeavingFadesAtOneAndAHalfSecondsAndRemovesAtFourAndAHalf) {
  start(6);
  play();
  // A shared pointer of the test's own keeps the turret alive after the level drops it, so its
  // parent can still be read at the end.
  auto turret = lc->_reclaimer;
  ASSERT_NE(turret, nullptr);
  lastSecond();
  g.wait(1000);  // T
  EXPECT_TRUE(lc->_destroyParticleBoolean);
  auto& select = *shell->_selectLevel;
  // The level-select screen must not move until the fade begins. At T + 1500 it is set to y 0 with
  // alpha 0, and from there it fades in while the level fades out.
  const double selectY = select.y;
  g.wait(1499);
  EXPECT_EQ(lc->alpha, 1);
  EXPECT_EQ(select.y, selectY);
  g.wait(1);  // T + 1500
  EXPECT_EQ(select.y, 0);
  EXPECT_EQ(select.alpha, 0);
  // T + 3000 is halfway through the 3000 ms fade, so both screens are partly transparent.
  g.wait(1500);
  EXPECT_GT(lc->alpha, 0);
  EXPECT_LT(lc->alpha, 1);
  EXPECT_GT(select.alpha, 0);
  g.wait(1499);  // T + 4499
  EXPECT_EQ(lc->parent(), shell);
  EXPECT_EQ(turret->parent(), lc.get());
  g.wait(1);  // T + 4500
  EXPECT_EQ(turret->parent(), nullptr);
  EXPECT_EQ(lc->parent(), nullptr);
  EXPECT_EQ(select.alpha, 1);
}

TEST_F(LevelTest, BackButtonEndsAtTheNextTickAsATimeOut) {
  start(1);
  play();
  // Puts the tap 300 ms into a second, which leaves 700 ms to the next tick: the 699 and 1 below.
  g.wait(300);
  sounds();
  ASSERT_TRUE(g.tap(path() + "/_backToMenu"));
  ASSERT_TRUE(g.tap(path() + "/_backToMenu"));  // ignored
  // The button does not end the level itself. It sets the count to 1 and leaves the ending to the
  // next tick, so there is a single place where a level ends.
  EXPECT_EQ(lc->countdown_number, 1);
  // One click sound for two taps shows that the second had no effect.
  EXPECT_EQ(sounds(), std::vector<std::string>{"play clickSound"});
  g.wait(699);
  EXPECT_TRUE(lc->_playerATRAIESTE);
  g.wait(1);
  EXPECT_EQ(lc->countdownTXT->text, "00:00");
  EXPECT_FALSE(lc->_playerATRAIESTE);
  EXPECT_TRUE(contains(sounds(), "play crowd"));
  g.wait(5000);
  EXPECT_NE(progress(), "2");
}

TEST_F(LevelTest, EndsThatWriteProgress) {
  struct Case {
    const char* what;
    bool back, die;
    std::vector<std::string> sounds;
  };
  // Finishing has priority over a count that runs out, so back followed by finish still wins. A
  // figure that finishes and then dies before the tick gets the sounds of a loss, yet the progress
  // is written.
  for (const Case& c :
       {Case{"finish", false, false, {"stop bgSound", "play nextLevSound"}},
        Case{"back, then finish", true, false, {"stop bgSound", "play nextLevSound"}},
        Case{"finish, then death", false, true, {"stop bgSound", "play crowd", "play blastedSting"}}}) {
    start(1);
    play();
    // 200 ms here and 800 ms below make up one second, so all the flags are set before the same
    // tick reads them.
    g.wait(200);
    if (c.back) {
      ASSERT_TRUE(g.tap(path() + "/_backToMenu"));
    }
    lc->_playerAFINISH = true;
    if (c.die) lc->_playerATRAIESTE = false;
    // Clears the log, including the click of the back button, so that only the tick's events are
    // compared.
    g.events();
    g.wait(800);  // the tick
    std::vector<std::string> s, w;
    for (const auto& e : g.events()) {
      if (e["kind"] == "sound")
        s.push_back(e["action"].get<std::string>() + " " + e["name"].get<std::string>());
      if (e["kind"] == "file" && e["action"] == "write") w.push_back(e["content"].get<std::string>());
    }
    EXPECT_EQ(s, c.sounds) << c.what;
    // Comparing the whole list also proves that the file is written just once.
    EXPECT_EQ(w, std::vector<std::string>{"2"}) << c.what;
    EXPECT_EQ(lc->countdownTXT->text, "00:00") << c.what;
    // Only the time-out clears the walkers' flags.
    EXPECT_TRUE(lc->_enemyATRAIESTE) << c.what;
    EXPECT_EQ(progress(), "2") << c.what;
    g.wait(4500);
    EXPECT_EQ(lc->parent(), nullptr) << c.what;
  }
}

TEST_F(LevelTest, TurretHitEndsAsATimeOutWithoutANegativeCount) {
  start(5);
  play();
  g.wait(400);
  lc->countdown_number = 0;  // as a hit does
  sounds();
  g.wait(600);
  // The tick still subtracts one from the 0 left by the hit, so the ending must accept any count
  // of 0 or less, not 0 alone. The clock shows 00:00 because displayForm() treats negative counts
  // as zero.
  EXPECT_EQ(lc->countdown_number, -1);
  EXPECT_EQ(lc->countdownTXT->text, "00:00");
  EXPECT_GE(lc->minute, 0);
  EXPECT_GE(lc->remainingSeconds, 0);
  EXPECT_FALSE(lc->_playerATRAIESTE);
  EXPECT_TRUE(contains(sounds(), "play crowd"));
  EXPECT_TRUE(lc->_destroyParticleBoolean);
}

// ---- What the player is told

TEST_F(LevelTest, EachEndingShowsWhyAtItsTickUntilTheLevelHasFaded) {
  using Loss = game::LevelState::Loss;
  // cause is a plain function pointer, which only a lambda without captures converts to. The
  // fixture is therefore passed in as an argument.
  struct Case {
    const char* what;
    void (*cause)(LevelTest&);
    const char* title;
    const char* icon;
    std::vector<std::string> sounds;  // from the cause to the tick
  };
  const Case cases[] = {
      {"won",
       [](LevelTest& t) { t.lc->_playerAFINISH = true; },
       "Level cleared!",
       "icon_won",
       {"stop bgSound", "play nextLevSound"}},
      {"caught",
       [](LevelTest& t) {
         // lose() gives the reason that the card will show; the cleared flag is what ends the
         // level at the tick. A loss needs both.
         t.lc->lose(Loss::Caught);
         t.lc->_playerATRAIESTE = false;
       },
       "Caught by a walker!",
       "icon_caught",
       {"stop bgSound", "play crowd", "play caughtSting"}},
      {"blown up",
       [](LevelTest& t) {
         t.lc->lose(Loss::Blasted);
         t.lc->lose(Loss::Caught);  // a figure is lost once: the first cause counts
         t.lc->_playerATRAIESTE = false;
       },
       "Blown up!",
       "icon_blasted",
       {"stop bgSound", "play crowd", "play blastedSting"}},
      {"out of time",
       [](LevelTest& t) { t.lastSecond(); },
       "Out of time!",
       "icon_timeUp",
       {"stop bgSound", "play crowd", "play timeUpSting"}},
      {"back",
       [](LevelTest& t) { ASSERT_TRUE(t.g.tap(t.path() + "/_backToMenu")); },
       "Level left",
       "icon_left",
       {"play clickSound", "stop bgSound", "play crowd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(1);
    play();
    g.wait(300);
    // Drops the sounds of the start, so each list begins at the cause. That is why the back case
    // includes its click.
    sounds();
    c.cause(*this);
    // With the 300 ms before the cause this stops one millisecond short of the tick.
    g.wait(699);
    ASSERT_EQ(g.find(path() + "/endingCard"), nullptr) << "nothing is told before the tick";
    g.wait(1);  // T
    auto* card = g.as<rt::Clip>(path() + "/endingCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_EQ(card->child<rt::TextField>("title")->text, c.title);
    EXPECT_FALSE(card->child<rt::TextField>("hint")->text.empty());
    for (const auto& ch : card->children())
      if (ch->name.starts_with("icon_")) {
        // Exactly the icon of this ending may be visible; the others must stay hidden.
        EXPECT_EQ(ch->visible, ch->name == c.icon) << ch->name;
      }
    EXPECT_FALSE(card->mouseEnabled || card->mouseChildren) << "taps go through it";
    g.wait(1500);  // the fade begins: the card, a part of the level, fades with it
    // The card's own alpha stays at 1, since fading it separately would add to the fade of the
    // level that holds it.
    EXPECT_DOUBLE_EQ(card->alpha, 1);
    EXPECT_EQ(card->parent(), lc.get());
    g.wait(3000);
    EXPECT_EQ(lc->parent(), nullptr);
  }
}

TEST_F(LevelTest, TheLastTenSecondsTickAndShowInTheWarningColour) {
  start(1);
  play();
  // Copied before the warning starts, as the box's own colour is about to change.
  const rt::Color plain = lc->countdownTXT->backgroundColor;
  // The next tick makes this 11, the last value without a warning; the one after it makes 10, the
  // first with one.
  lc->countdown_number = 12;
  sounds();
  g.wait(1000);  // 11 left
  EXPECT_EQ(sounds(), std::vector<std::string>{});
  EXPECT_EQ(lc->countdownTXT->backgroundColor.r, plain.r);
  for (int left = 10; left >= 1; --left) {
    g.wait(1000);
    ASSERT_EQ(lc->countdown_number, left);
    EXPECT_EQ(sounds(), std::vector<std::string>{"play clockTick"}) << left;
    EXPECT_NE(lc->countdownTXT->backgroundColor.r, plain.r) << left;
    // The clock's picture changes along with the colour.
    EXPECT_EQ(lc->countdownTXT->child<rt::Bitmap>("icon")->image, "hud_clock_warn");
  }
  g.wait(1000);  // the ending tick: its own sounds, no tick
  EXPECT_EQ(sounds(), (std::vector<std::string>{"stop bgSound", "play crowd", "play timeUpSting"}));
}

TEST_F(LevelTest, HudBoxesShowWhatTheyCountBesideTheirText) {
  start(1);
  for (auto [box, art] :
       {std::pair{lc->countdownTXT, "hud_clock"}, std::pair{lc->countBombTXT, "hud_bomb"}}) {
    auto icon = box->child<rt::Bitmap>("icon");
    ASSERT_NE(icon, nullptr) << art;
    EXPECT_EQ(icon->image, art);
    // Inside the box, in the room its text keeps clear of.
    const rt::Rect b = box->bounds(), i = icon->bounds();
    // The icon must fit between the box's left edge and the indent where the text starts, so the
    // two do not overlap.
    EXPECT_GE(i.x, b.x);
    EXPECT_LE(i.right(), b.x + box->indent);
    EXPECT_GE(i.y, b.y);
    EXPECT_LE(i.bottom(), b.bottom());
  }
}

TEST_F(LevelTest, SoundSettingsAreReadWhenUsed) {
  struct Case {
    bool music, fx;
    std::vector<std::string> expected;
  };
  for (const Case& c : {Case{true, true, {"loop bgSound", "play clickSound", "stop bgSound", "play crowd"}},
                        Case{false, true, {"play clickSound", "play crowd"}},
                        Case{true, false, {"loop bgSound", "stop bgSound"}}, Case{false, false, {}}}) {
    // Set on a shell that already exists, so the new values must be read when a sound is due, not
    // kept from an earlier round.
    shell->musicBoolean = c.music;
    shell->soundFxBoolean = c.fx;
    g.events();
    start(1);
    play();
    ASSERT_TRUE(g.tap(path() + "/_backToMenu"));
    g.wait(1000);
    // With music off neither the loop nor its stop is logged; with effects off the click and the
    // crowd are missing.
    EXPECT_EQ(sounds(), c.expected) << c.music << c.fx;
    // Lets the level leave the screen before the next round starts another.
    g.wait(4500);
  }
}

TEST_F(LevelTest, MusicLoops9999Times) {
  start(1);
  bool looped = false;
  for (const auto& e : g.events())
    if (e["kind"] == "sound" && e["name"] == "bgSound") {
      // Without this flag the test would pass if the music had never been started.
      looped = true;
      EXPECT_EQ(e["action"], "loop");
      EXPECT_EQ(e["loops"], 9999);
    }
  EXPECT_TRUE(looped);
  EXPECT_TRUE(lc->bgSoundChannel.active());
}

TEST_F(LevelTest, ALevelRemovedEarlyLeavesNothingRunning) {
  // Dropped with its way back to the level-select screen pending (the fade at 1500 ms, the
  // removal at 4500 ms), and the turret and walkers still scheduled.
  start(6);
  play();
  lastSecond();
  g.wait(1000);
  // Makes sure that the ending has begun, so that its delayed calls are pending when the level is
  // dropped.
  ASSERT_FALSE(lc->_playerATRAIESTE);
  // Weak pointers watch the objects without keeping them alive. Shared ones would defeat the test.
  std::weak_ptr<LevelController> level = lc;
  std::vector<std::weak_ptr<rt::DisplayObject>> parts = {lc->_playerA, lc->_enemyA,    lc->_enemyB,
                                                         lc->_enemyC,  lc->_reclaimer, lc->_touchController};
  const double selectY = shell->_selectLevel->y, selectAlpha = shell->_selectLevel->alpha;
  const std::size_t shellChildren = shell->numChildren();
  // This and the next two lines release the three known owners: the display list, the shell's slot
  // for level 6 and the fixture. Anything still alive after that is held by a forgotten callback.
  shell->removeChild(lc.get());
  shell->_level[5].reset();
  lc.reset();
  g.events();

  // Nothing holds the level or any of its objects: no timer, tween or frame callback kept them.
  EXPECT_TRUE(level.expired());
  for (const auto& p : parts) EXPECT_TRUE(p.expired());
  // Longer than the 4500 ms of the whole way back, so each pending call would have come due.
  g.wait(6000);
  // Its pending calls went with it: the screen beneath is never faded in, nothing is written
  // or sounded, and nothing is added to or taken from the shell.
  EXPECT_EQ(shell->_selectLevel->y, selectY);
  EXPECT_EQ(shell->_selectLevel->alpha, selectAlpha);
  // The count was taken while the level was still a child, hence one less.
  EXPECT_EQ(shell->numChildren(), shellChildren - 1);
  for (const auto& e : g.events()) {
    EXPECT_NE(e["kind"], "file") << e.dump();
    EXPECT_NE(e["kind"], "sound") << e.dump();
  }
  // 7 is the value that finishing level 6 would write.
  EXPECT_NE(progress(), "7");
}

TEST_F(LevelTest, DumpShowsTheLevelsFields) {
  start(2);
  // The lambda returns the JSON by value, so it outlives the local fields object, and binding it
  // to a const reference keeps it alive to the end of the test.
  const auto& f = [&] {
    rt::JsonFields fields;
    lc->reflect(fields);
    return fields.json();
  }();
  // Ten rows of fourteen columns, with the row as the outer index.
  EXPECT_EQ(f["level"].size(), 10u);
  EXPECT_EQ(f["level"][0].size(), 14u);
  EXPECT_EQ(f["countdown_number"], 90);
  EXPECT_EQ(f["countBomb"], 15);
  // Already filled before play, because the clock text was built from 90 seconds: 1 minute and 30
  // seconds.
  EXPECT_EQ(f["minute"], 1);
  EXPECT_EQ(f["remainingSeconds"], 30);
  EXPECT_EQ(f["pozitiaDOORS_InArray_cumArVeniX"], 12);
  EXPECT_EQ(f["_playerATRAIESTE"], true);
  // The turret is created when play starts, and only in levels that have one.
  EXPECT_EQ(f["_reclaimer"], nullptr);
  // Paths reach the level's fields as well as its children: the figure, for one, has no parent
  // before play and must still be found.
  for (const char* obj :
       {"_playerA", "_enemyA", "_enemyB", "_enemyC", "_backToMenu", "_copaci", "_doors", "_touchController",
        "_medievalBanner", "medievalText", "countdownTXT", "countBombTXT"})
    EXPECT_NE(g.find(path() + "/" + obj), nullptr) << obj;
}

// The whole road through the screens: Play, point 1, the banner, a win.
TEST(LevelFlow, WinningLevelOneFromTheTitle) {
  Game g;
  // Goes through the real screens instead of the fixture's start(), so the shell creates the level
  // and fills its own slot.
  ASSERT_NE(g.enterLevel(1), nullptr);
  auto* shell = g.as<game::main>("");
  ASSERT_NE(shell, nullptr);
  std::shared_ptr<LevelController> lc = shell->_level[0];
  ASSERT_NE(lc, nullptr);
  // The path and the shell's first slot must lead to the same object, not to two levels with equal
  // values.
  EXPECT_EQ(g.find("_level1"), lc.get());
  EXPECT_EQ(lc->className(), "level1");
  EXPECT_EQ(lc->countdownTXT->text, "02:00");
  ASSERT_TRUE(g.tap("_level1/_medievalBanner"));
  // 1000 ms for the banner's slide and 1000 ms to the first tick, which takes 120 seconds to 119.
  g.wait(2000);
  EXPECT_EQ(lc->countdownTXT->text, "01:59");
  // Stands in for the figure reaching the door; the next tick reads it, writes the progress and
  // starts the way back.
  lc->_playerAFINISH = true;
  g.events();
  g.wait(1000);
  bool wrote = false;
  for (const auto& e : g.events())
    wrote = wrote || (e["kind"] == "file" && e["action"] == "write" && e["content"] == "2");
  EXPECT_TRUE(wrote);
  g.wait(4500);
  EXPECT_EQ(lc->parent(), nullptr);
}

}  // namespace
