// Every level can be won as a player would win it: the tests' bot (support/bot.h) drives the
// game through the automation driver's commands, reading the board between moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/save_notice.h"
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

// A win whose save fails is not lost in silence: the log tells why, one line goes to standard
// error, the screen says so for a few seconds (letting every tap through), and play goes on.
TEST(ScriptedWin, AWinThatCannotBeSavedSaysSoAndPlayGoesOn) {
  const testing_support::PlayedLevel played = testing_support::playLevel(1, 3);
  ASSERT_TRUE(played.won) << played.why;
  testing_support::Game g(testing_support::PlayedLevel::options(3));
  const auto folder = g.documents() / "gravok";
  std::ofstream(folder / "level.txt") << "1";
  std::filesystem::create_directories(folder / "level.txt.tmp");  // where the save is staged

  testing::internal::CaptureStderr();
  g.script(played.before + played.play);
  const std::string err = testing::internal::GetCapturedStderr();
  const nlohmann::json events = g.events();
  EXPECT_TRUE(testing_support::wonLevel(events));
  int failed = 0;
  for (const auto& e : events) {
    if (e["kind"] != "file") continue;
    EXPECT_EQ(e["action"], "write-failed") << e.dump();
    EXPECT_EQ(e["path"], "gravok/level.txt");
    EXPECT_NE(e.value("reason", "").find("staging file"), std::string::npos) << e.dump();
    ++failed;
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("progress could not be saved to " + (folder / "level.txt").string()), std::string::npos)
      << err;

  auto* notice = g.find("saveNotice");
  ASSERT_NE(notice, nullptr) << "no notice on the screen";
  EXPECT_EQ(notice->parent(), g.runtime.root());
  EXPECT_EQ(g.runtime.root()->children().back().get(), notice) << "the notice is not on top";
  EXPECT_FALSE(notice->mouseEnabled || notice->mouseChildren);
  const rt::Rect b = notice->bounds();
  EXPECT_NE(g.runtime.hitTest(b.x + b.w / 2, b.y + b.h / 2), notice);
  EXPECT_EQ(std::ifstream(folder / "level.txt").get(), '1');

  // Gone by itself; the level-select screen answers as ever, and the next level starts.
  g.wait(game::SaveNotice::kShown + 1000);
  EXPECT_EQ(g.find("saveNotice"), nullptr);
  ASSERT_TRUE(g.tap("_selectLevel/point1"));
  g.wait(3500);
  EXPECT_NE(g.as<game::LevelController>("_level1"), nullptr);
  std::filesystem::remove_all(g.documents());
}

}  // namespace
