// Escape (and a phone's Back, which arrives as the same code): a tap on the back button of the
// screen in front, when that button is armed, and nothing else.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/about.h"
#include "app/app.h"
#include "app/main.h"
#include "level/level_controller.h"
#include "support/harness.h"

namespace {

using testing_support::Game;

constexpr int kBack = 27;

struct BackKey : ::testing::Test {
  Game g;
  game::main& m = *g.as<game::main>("");

  bool armed(const std::string& path) { return g.find(path)->armed(rt::TapKind::Click); }
  bool titleArmed() { return armed("_coperta/playbtn"); }
  bool selectBackArmed() { return armed("_selectLevel/__backToMenu"); }
  int clicks() {
    int n = 0;
    for (const auto& e : g.events())
      if (e["kind"] == "sound" && e.value("name", "") == "clickSound") ++n;
    return n;
  }
  // Level 1 from the level-select screen, as a player opens it; returns it still behind its
  // banner (its back button not yet armed).
  std::shared_ptr<game::LevelController> openLevel() {
    EXPECT_TRUE(g.tap("_coperta/playbtn"));
    g.wait(3500);
    EXPECT_TRUE(g.tap("_selectLevel/point1"));
    return m._level[0];
  }
};

TEST_F(BackKey, OnTheTitleDoesNothing) {
  g.wait(2000);
  g.events();
  g.key(kBack);
  g.wait(1000);
  EXPECT_TRUE(titleArmed());
  EXPECT_EQ(m._about->y, -500);
  EXPECT_EQ(m._selectLevel->y, -500);
  EXPECT_FALSE(g.runtime.exitRequested());
  EXPECT_TRUE(g.events().empty());
}

TEST_F(BackKey, ClosesTheAboutScreenOnlyOnceItsBackIsArmed) {
  ASSERT_TRUE(g.tap("_coperta/aboutbtn"));
  g.wait(500);  // still opening: Back is not armed yet
  g.events();
  g.key(kBack);
  EXPECT_EQ(m._about->y, 0);
  EXPECT_FALSE(titleArmed());
  EXPECT_EQ(clicks(), 0);

  g.wait(500);
  ASSERT_TRUE(armed("_about/back"));
  g.key(kBack);
  EXPECT_FALSE(armed("_about/back"));
  EXPECT_TRUE(titleArmed());
  EXPECT_EQ(clicks(), 1);
  g.wait(2000);
  EXPECT_EQ(m._about->y, -900);
  // Back on the title: a second press finds no back button.
  g.key(kBack);
  EXPECT_EQ(clicks(), 0);
  EXPECT_TRUE(titleArmed());
}

TEST_F(BackKey, LeavesTheLevelSelectScreen) {
  ASSERT_TRUE(g.tap("_coperta/playbtn"));
  g.wait(100);
  g.events();
  g.key(kBack);
  EXPECT_FALSE(selectBackArmed());
  EXPECT_TRUE(titleArmed());
  EXPECT_EQ(clicks(), 1);
  g.wait(3000);
  EXPECT_EQ(m._selectLevel->y, -500);
}

TEST_F(BackKey, InALevelEndsItAndNeverReachesTheScreenBeneath) {
  auto level = openLevel();
  ASSERT_NE(level, nullptr);
  // The level-select screen fades out beneath the level with its Back still armed; the level
  // in front has none armed behind its banner, so the key does nothing at all.
  ASSERT_EQ(m._selectLevel->y, 0);
  ASSERT_TRUE(selectBackArmed());
  g.events();
  g.key(kBack);
  EXPECT_EQ(clicks(), 0);
  EXPECT_FALSE(titleArmed());
  EXPECT_EQ(m._selectLevel->y, 0);

  g.wait(3000);
  ASSERT_TRUE(g.tap("_level1/_medievalBanner"));
  g.wait(1000);
  ASSERT_TRUE(armed("_level1/_backToMenu"));
  ASSERT_GT(level->countdown_number, 1);
  g.events();
  g.key(kBack);
  EXPECT_EQ(level->countdown_number, 1);
  EXPECT_FALSE(armed("_level1/_backToMenu"));
  EXPECT_EQ(clicks(), 1);
  EXPECT_FALSE(titleArmed());
  EXPECT_TRUE(selectBackArmed());  // the screen beneath was not tapped
  // Pressed again while the level winds down: its Back is spent, nothing else answers.
  g.key(kBack);
  EXPECT_EQ(clicks(), 0);
  EXPECT_FALSE(titleArmed());
  // Once the level has faded away, the level-select screen is in front again.
  g.wait(8000);
  ASSERT_EQ(level->parent(), nullptr);
  g.events();
  g.key(kBack);
  EXPECT_TRUE(titleArmed());
  EXPECT_EQ(clicks(), 1);
}

// Away from the title, the browser keeps a history entry for its Back: from the moment a
// screen starts to open until it has gone (a level until it has faded away), and only then.
TEST_F(BackKey, AwayFromTheTitleWhileAnyScreenWithABackIsOpen) {
  auto away = [&] { return game::awayFromTitle(*g.runtime.root()); };
  EXPECT_FALSE(away());
  ASSERT_TRUE(g.tap("_coperta/aboutbtn"));
  EXPECT_TRUE(away());  // opening
  g.wait(1000);
  g.key(kBack);
  EXPECT_TRUE(away());  // fading out
  g.wait(2100);
  EXPECT_FALSE(away());

  ASSERT_TRUE(g.tap("_coperta/playbtn"));
  EXPECT_TRUE(away());
  g.wait(3500);
  ASSERT_TRUE(g.tap("_selectLevel/point1"));
  g.wait(3500);  // the level-select screen has faded out beneath the level
  EXPECT_NE(m._selectLevel->y, 0);
  EXPECT_TRUE(away());
  ASSERT_TRUE(g.tap("_level1/_medievalBanner"));
  g.wait(1000);
  g.key(kBack);
  g.wait(8000);
  ASSERT_EQ(m._level[0]->parent(), nullptr);
  EXPECT_TRUE(away());  // the level select again
  g.key(kBack);
  g.wait(3100);
  EXPECT_FALSE(away());
  // Any other root is never away.
  rt::Clip other(g.runtime, "main");
  EXPECT_FALSE(game::awayFromTitle(other));
}

}  // namespace
