// The turret: one projectile at a time, aimed once at launch at the figure's corner, removed
// at the bounds or on a hit, and stopping for good when the level is over for the figure.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "actors_fixture.h"

namespace {

using actors_fixture::Board;

constexpr double kStep = 12 / std::numbers::pi;  // pixels per frame

struct TurretBoard : Board {
  TurretBoard() {
    play();
    turret = std::make_shared<game::Reclaimer>(g.runtime, *lc);
    lc->_reclaimer = turret;
    lc->addChild(turret);
  }
  // One display frame of the turret, without moving the clock.
  void frame() { turret->onEnterFrameLoop(); }
  game::Particle* shot() const {
    return turret->particlesArray.empty() ? nullptr : turret->particlesArray[0].get();
  }
  std::shared_ptr<game::Reclaimer> turret;
};

TEST(Turret, SetsUpItsLauncherAndFiresOnItsFirstFrame) {
  TurretBoard t;
  EXPECT_EQ(t.turret->_bow->parent(), t.turret.get());
  EXPECT_EQ(t.turret->_bow->x, 670);
  EXPECT_EQ(t.turret->_bow->y, 180);
  EXPECT_DOUBLE_EQ(t.turret->radians, 180 / std::numbers::pi);
  EXPECT_TRUE(t.turret->firing());
  EXPECT_EQ(t.shot(), nullptr);
  // The first display frame launches and moves the projectile once.
  while (!t.shot()) t.g.wait(1);
  const auto& p = *t.shot();
  const rt::Rect bow = t.turret->_bow->bounds();
  const double rot = std::atan2(180.0 - 50, 670.0 - 50);  // at the figure's corner (50, 50)
  EXPECT_DOUBLE_EQ(p.rot, rot);
  EXPECT_NEAR(p.xSpeed, std::cos(rot) * kStep, 1e-9);
  EXPECT_NEAR(p.ySpeed, std::sin(rot) * kStep, 1e-9);
  EXPECT_NEAR(p.x, 670 + bow.w / 2 - p.xSpeed, 1e-9);
  EXPECT_NEAR(p.y, 180 + bow.h / 2 - p.ySpeed, 1e-9);
  EXPECT_EQ(p.parent(), t.turret.get());
  EXPECT_GT(t.turret->childIndex(&p), t.turret->childIndex(t.turret->_bow.get())) << "above the launcher";
  EXPECT_EQ(t.turret->particlesCurrent, 1);
}

TEST(Turret, KeepsItsLineAndLeavesAtEachBound) {
  // The figure's corner at launch; the projectile's line runs through it, and the figure
  // steps away after the launch, so only the bound ends the flight.
  struct Case {
    const char* bound;
    double fx, fy;
  } cases[] = {
      {"left, 200 px out", 50, 180},
      {"right, at the canvas edge", 760, 180},
      {"top, 200 px out", 670, 50},
      {"bottom, at the canvas edge", 670, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    TurretBoard t;
    t.figure().x = c.fx;
    t.figure().y = c.fy;
    t.frame();
    ASSERT_NE(t.shot(), nullptr);
    std::shared_ptr<game::Particle> p = t.turret->particlesArray[0];
    const double x0 = p->x + p->xSpeed, y0 = p->y + p->ySpeed;
    t.figure().x = 300;  // off every line above
    t.figure().y = 450;
    int frames = 1;
    double lastX = p->x, lastY = p->y;
    while (t.shot() == p.get() && frames < 1000) {
      lastX = p->x;
      lastY = p->y;
      t.frame();
      ++frames;
      // On the launch line at every frame, the aim never corrected.
      EXPECT_NEAR(p->x, x0 - frames * p->xSpeed, 1e-6);
      EXPECT_NEAR(p->y, y0 - frames * p->ySpeed, 1e-6);
      ASSERT_LE(t.turret->particlesArray.size(), 1u);
    }
    ASSERT_NE(t.shot(), p.get()) << "never removed";
    EXPECT_EQ(t.shot(), nullptr) << "the next leaves on the following frame";
    EXPECT_EQ(t.turret->particlesCurrent, 0);
    // Removed on the first frame past the bound, not before.
    EXPECT_TRUE(lastX >= -200 && lastX <= 800 && lastY >= -200 && lastY <= 500);
    EXPECT_TRUE(p->x < -200 || p->x > 800 || p->y < -200 || p->y > 500);
    EXPECT_EQ(p->parent(), nullptr);
    t.frame();
    ASSERT_NE(t.shot(), nullptr);
    EXPECT_DOUBLE_EQ(t.shot()->rot, std::atan2(180.0 - 450, 670.0 - 300)) << "aimed anew";
    EXPECT_EQ(t.lc->countdown_number, t.lc->row.seconds);
  }
}

TEST(Turret, NeverTwoInFlight) {
  TurretBoard t;
  t.figure().x = -1000;  // never hit: every shot runs out at a bound
  t.figure().y = 180;
  int launches = 0;
  game::Particle* last = nullptr;
  for (int f = 0; f < 2000; ++f) {
    t.g.wait(17);
    ASSERT_LE(t.turret->particlesArray.size(), 1u);
    ASSERT_EQ(t.turret->particlesCurrent, static_cast<int>(t.turret->particlesArray.size()));
    if (t.shot() && t.shot() != last) ++launches;
    last = t.shot();
  }
  EXPECT_GE(launches, 2);
}

TEST(Turret, AHitSetsTheSecondsToZeroAndStopsNextFrame) {
  TurretBoard t;
  t.figure().x = 400;
  t.figure().y = 180;
  int frames = 0;
  while (t.lc->countdown_number != 0 && frames < 200) {
    t.frame();
    ++frames;
  }
  ASSERT_EQ(t.lc->countdown_number, 0);
  EXPECT_EQ(t.shot(), nullptr) << "the hitting projectile is removed";
  EXPECT_TRUE(t.figure().visible) << "a hit neither kills nor stops the figure";
  EXPECT_TRUE(t.lc->_playerATRAIESTE);
  t.g.wait(17);
  EXPECT_FALSE(t.turret->firing());
  EXPECT_EQ(t.shot(), nullptr);
  t.g.wait(1000);
  EXPECT_EQ(t.shot(), nullptr);
  EXPECT_EQ(t.turret->_bow->parent(), t.turret.get()) << "the launcher stays";
}

TEST(Turret, TheBarrelTurnsToEachShotsLine) {
  // Pictures every 10 degrees of the line of fire from 100 (frame 1) to 260 (frame 17).
  struct Case {
    double fx, fy;
    int frame;
  } cases[] = {{50, 50, 10}, {600, 400, 2}, {50, 400, 7}, {600, 180, 9}, {620, -200, 17}};
  for (const auto& c : cases) {
    TurretBoard t;
    t.figure().x = c.fx;
    t.figure().y = c.fy;
    t.frame();
    ASSERT_NE(t.shot(), nullptr);
    EXPECT_EQ(t.turret->barrel->currentFrame(), c.frame) << c.fx << "," << c.fy;
    const rt::Rect bow = t.turret->_bow->bounds();
    EXPECT_EQ(bow.w, 44) << "the barrel stays within the launcher: its launch point is unchanged";
    EXPECT_EQ(bow.h, 44);
  }
}

TEST(Turret, ATrailFollowsTheBoltAndGoesWithIt) {
  TurretBoard t;
  t.figure().x = -1000;  // never hit
  for (int i = 0; i < 5; ++i) t.frame();
  const game::Particle& p = *t.shot();
  const double cx = p.x + 7, cy = p.y + 7;
  ASSERT_GE(t.turret->trail.size(), 2u);
  double lastBehind = -1;
  for (std::size_t k = 0; k < t.turret->trail.size(); ++k) {
    const auto& dot = *t.turret->trail[k];
    EXPECT_TRUE(dot.visible);
    EXPECT_LT(t.turret->childIndex(&dot), t.turret->childIndex(&p)) << "under the bolt";
    const double dx = dot.x + dot.width / 2 - cx, dy = dot.y + dot.height / 2 - cy;
    // Behind it, on its line: the way it came from.
    const double behind = (dx * p.xSpeed + dy * p.ySpeed) / kStep;
    EXPECT_NEAR(dx * p.ySpeed - dy * p.xSpeed, 0, 1e-6);
    EXPECT_GT(behind, lastBehind - 1e-9);
    lastBehind = behind;
  }
  EXPECT_EQ(p.bounds().w, 14) << "the hit box is the bolt's own";
  t.lc->_destroyParticleBoolean = true;
  t.frame();
  for (const auto& dot : t.turret->trail) EXPECT_FALSE(dot->visible);
}

TEST(Turret, AHitIsToldAtOnceAndTheTickEndsTheLevelWithoutAnotherWord) {
  testing_support::Game g;
  std::filesystem::create_directories(g.documents() / "gravok");
  std::ofstream(g.documents() / "gravok" / "level.txt") << "9";
  auto* lc = g.enterLevel(5);
  ASSERT_NE(lc, nullptr);
  ASSERT_TRUE(g.tap("_level5/_medievalBanner"));
  g.wait(1050);
  ASSERT_NE(lc->_reclaimer, nullptr);
  g.events();
  // The figure stands still at (50, 50) on the line of the first shots: one hits it.
  int waited = 0;
  while (lc->countdown_number > 0 && waited < 4000) g.wait(1), ++waited;
  ASSERT_EQ(lc->countdown_number, 0);
  auto* card = g.as<rt::Clip>("_level5/endingCard");
  ASSERT_NE(card, nullptr) << "shown at the moment of the hit";
  EXPECT_EQ(card->child<rt::TextField>("title")->text, "Hit by the turret!");
  auto soundsNow = [&] {
    std::vector<std::string> s;
    for (const auto& e : g.events())
      if (e["kind"] == "sound")
        s.push_back(e["action"].get<std::string>() + " " + e["name"].get<std::string>());
    return s;
  };
  EXPECT_EQ(soundsNow(), std::vector<std::string>{"play shotSting"});
  g.wait(1000);  // the tick
  EXPECT_EQ(soundsNow(), (std::vector<std::string>{"stop bgSound", "play crowd"}));
  EXPECT_EQ(card->child<rt::TextField>("title")->text, "Hit by the turret!");
}

TEST(Turret, TheEndOfPlayRemovesTheProjectileNextFrame) {
  struct Case {
    const char* what;
    void (*end)(game::LevelController&);
  } cases[] = {
      {"figure dead", [](game::LevelController& lc) { lc._playerATRAIESTE = false; }},
      {"figure finished", [](game::LevelController& lc) { lc._playerAFINISH = true; }},
      {"seconds out", [](game::LevelController& lc) { lc.countdown_number = 0; }},
      {"level leaving", [](game::LevelController& lc) { lc._destroyParticleBoolean = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TurretBoard t;
    t.figure().x = -1000;
    t.frame();
    ASSERT_NE(t.shot(), nullptr);
    std::shared_ptr<game::Particle> p = t.turret->particlesArray[0];
    const double x = p->x;
    c.end(*t.lc);
    t.frame();
    EXPECT_EQ(t.shot(), nullptr);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_EQ(p->x, x) << "no move in a frame after the end";
    EXPECT_EQ(t.turret->particlesCurrent, 0);
    EXPECT_FALSE(t.turret->firing());
    t.g.wait(500);
    EXPECT_EQ(t.shot(), nullptr);
  }
}

}  // namespace
