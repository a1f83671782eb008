// Every level can be won as a player would win it: the tests' bot (support/bot.h) drives the
// game through the automation driver's commands, reading the board between moves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/bot.h"

namespace {

TEST(ScriptedWin, EveryLevelIsWonThroughTheDriver) {
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const testing_support::PlayedLevel played = testing_support::playLevel(level, 3);
    EXPECT_TRUE(played.won) << played.why;
  }
}

// The benchmark of a played level plays the bot's lines back without the bot: a fresh game of
// the same seed given the same lines must be the same game, won the same way.
TEST(ScriptedWin, TheBotsLinesPlayedBackWinTheLevelAgain) {
  const testing_support::PlayedLevel played = testing_support::playLevel(9, 3);
  ASSERT_TRUE(played.won) << played.why;
  testing_support::Game g(testing_support::PlayedLevel::options(3));
  g.script(played.before);
  auto* lc = g.as<game::LevelController>("_level9");
  ASSERT_NE(lc, nullptr);
  ASSERT_TRUE(lc->countdown_timer);
  g.script(played.play);
  EXPECT_TRUE(lc->_playerAFINISH);
  EXPECT_TRUE(testing_support::wonLevel(g.events()));
  EXPECT_EQ(g.runtime.now(), played.endMs);
}

}  // namespace
