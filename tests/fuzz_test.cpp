// Random sessions over all nine levels with the invariants checked after every command, and
// the checks themselves shown to fire on a broken game. A failing session is saved as a
// replay script (in $GRAVOK_FUZZ_OUT, else the temporary folder) and named in the failure.

#include "support/fuzz.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

#include "actors/turret.h"

namespace {

using testing_support::FuzzOutcome;
using testing_support::FuzzSession;
using testing_support::Game;
using testing_support::Invariants;

constexpr int kSessions = 24;
constexpr int kCommands = 260;

std::filesystem::path replayDir() {
  const char* d = std::getenv("GRAVOK_FUZZ_OUT");
  return d && *d ? std::filesystem::path(d) : std::filesystem::temp_directory_path() / "gravok-fuzz";
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "\n  " + x;
  return s;
}

TEST(Fuzz, SeededSessionsKeepEveryInvariant) {
  int inputs = 0, levels = 0, ended = 0;
  rt::Ms virtualMs = 0;
  for (int k = 0; k < kSessions; ++k) {
    const FuzzSession s = testing_support::makeSession(1000 + static_cast<std::uint64_t>(k), kCommands);
    const FuzzOutcome out = testing_support::runSession(s);
    inputs += out.inputs;
    virtualMs += out.virtualMs;
    levels += out.levels;
    ended += out.levelsEnded;
    if (!out.ok()) {
      auto p = testing_support::saveReplay(s, &out, replayDir());
      ADD_FAILURE() << "session " << s.seed << " broke after line " << out.failedLine << ":"
                    << joined(out.broken) << "\nreplay: " << p;
    }
  }
  std::cout << "[fuzz] " << kSessions << " sessions, " << inputs << " inputs, " << virtualMs / 1000
            << " virtual s, " << levels << " levels started, " << ended << " ended\n";
  // The sessions must get somewhere: into levels, and through their ends.
  EXPECT_GT(levels, kSessions);
  EXPECT_GT(ended, kSessions / 2);
}

TEST(Fuzz, SessionsReachLevelsAndRepeatFromTheirSeed) {
  // A session long enough to enter levels, played twice: the same end state both times, and
  // the same again when its replay script goes through the driver as gravok would read it.
  const FuzzSession s = testing_support::makeSession(77, kCommands);
  const FuzzOutcome a = testing_support::runSession(s);
  const FuzzOutcome b = testing_support::runSession(s);
  ASSERT_TRUE(a.ok()) << joined(a.broken);
  EXPECT_EQ(a.endHash, b.endHash);
  EXPECT_EQ(a.inputs, b.inputs);

  rt::Options o = Game::defaults();
  o.seed = s.seed;
  Game g(o);
  std::filesystem::create_directories(g.documents() / "gravok");
  std::ofstream(g.documents() / "gravok" / "level.txt") << s.progress;
  std::istringstream script(testing_support::replayScript(s) + "dump\n");
  g.driver.run(script);
  std::string last, line;
  for (std::istringstream lines(g.out.str()); std::getline(lines, line);) last = line;
  EXPECT_EQ(nlohmann::json::parse(last).value("hash", ""), a.endHash);
}

TEST(Fuzz, SessionsAreSpreadOverAllNineLevels) {
  std::set<std::string> taps;
  for (std::uint64_t seed = 0; seed < 20; ++seed)
    for (const auto& l : testing_support::makeSession(seed, kCommands).lines)
      if (l.rfind("tap _selectLevel/point", 0) == 0) taps.insert(l);
  EXPECT_EQ(taps.size(), 9u);
}

// The checker must see a broken game, or a clean fuzz run proves nothing. Each case breaks one
// rule by hand in a level in play.
struct Sabotage {
  const char* name;
  const char* expect;  // a piece of the report
  void (*apply)(game::LevelController&);
};

const Sabotage kSabotage[] = {
    {"second tile of a cell", "2 children named _brick11",
     [](game::LevelController& lc) {
       auto t = std::make_shared<rt::Clip>(lc.runtime(), "brick");
       t->name = "_brick11";
       lc.addChild(t);
     }},
    {"missing tile", "0 children named _brick00",
     [](game::LevelController& lc) { lc.removeChild(lc.getChildByName("_brick00")); }},
    {"tile showing the wrong frame", "_brick00 shows frame 1",
     [](game::LevelController& lc) {
       dynamic_cast<rt::Clip*>(lc.getChildByName("_brick00"))->gotoAndStop(1);
     }},
    {"wall cleared", "grid (0, 0) went from 1 to 0", [](game::LevelController& lc) { lc.level[0][0] = 0; }},
    {"cell value out of range", "grid (1, 1) holds 3", [](game::LevelController& lc) { lc.level[1][1] = 3; }},
    {"negative bomb count", "countBomb is -1", [](game::LevelController& lc) { lc.countBomb = -1; }},
    {"negative countdown shown", "countdownTXT shows 0-1:00",
     [](game::LevelController& lc) { lc.countdownTXT->text = "0-1:00"; }},
    {"second projectile", "2 projectiles",
     [](game::LevelController& lc) {
       for (int k = 0; k < 2; ++k) lc.addChild(std::make_shared<game::Particle>(lc.runtime()));
     }},
};

class InvariantsSee : public ::testing::TestWithParam<Sabotage> {};

TEST_P(InvariantsSee, ABrokenRule) {
  Game g;
  Invariants inv(g.runtime);
  auto* lc = g.enterLevel(1);
  ASSERT_NE(lc, nullptr);
  ASSERT_EQ(inv.check(), std::vector<std::string>{});
  GetParam().apply(*lc);
  EXPECT_NE(joined(inv.check()).find(GetParam().expect), std::string::npos) << joined(inv.check());
}

INSTANTIATE_TEST_SUITE_P(Cases, InvariantsSee, ::testing::ValuesIn(kSabotage), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST(InvariantsSee, AClearedBrickComingBack) {
  Game g;
  Invariants inv(g.runtime);
  auto* lc = g.enterLevel(1);
  ASSERT_NE(lc, nullptr);
  int r = 0, c = 0;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 14; ++j)
      if (lc->level[i][j] == game::kBrick) r = i, c = j;
  lc->clearBrick(r, c);
  EXPECT_EQ(inv.check(), std::vector<std::string>{});
  lc->level[r][c] = game::kBrick;
  dynamic_cast<rt::Clip*>(lc->getChildByName(game::LevelController::brickName(r, c)))->gotoAndStop(3);
  EXPECT_NE(joined(inv.check()).find("became a brick again"), std::string::npos);
}

TEST(InvariantsSee, ALoweredProgressFileAndALevelThatOverstays) {
  Game g;
  std::filesystem::create_directories(g.documents() / "gravok");
  std::ofstream(g.documents() / "gravok" / "level.txt") << "6";
  Invariants inv(g.runtime);
  g.runtime.files().writeDurably(game::kProgressPath, "7");
  EXPECT_EQ(inv.check(), std::vector<std::string>{});
  g.runtime.files().writeDurably(game::kProgressPath, "3");
  EXPECT_NE(joined(inv.check()).find("lowered from 7 to 3"), std::string::npos);
  g.events();
  g.runtime.files().writeDurably(game::kProgressPath, "10");
  EXPECT_NE(joined(inv.check()).find("written as \"10\""), std::string::npos);
  g.runtime.files().writeDurably(game::kProgressPath, "7");
  g.events();

  // A level whose ending tick has passed but that nobody removes.
  ASSERT_NE(g.playLevel(1), nullptr);
  auto lc = std::dynamic_pointer_cast<game::LevelController>(g.find("_level1")->shared_from_this());
  ASSERT_TRUE(lc->countdown_timer && lc->countdown_timer->running());
  lc->countdown_timer->stop();  // as if the level had ended, with no leave scheduled
  g.script("wait 4400\n");
  EXPECT_EQ(inv.check(), std::vector<std::string>{});
  g.script("wait 200\n");
  EXPECT_NE(joined(inv.check()).find("still shown"), std::string::npos);
}

}  // namespace
