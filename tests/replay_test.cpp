// Replays: a run recorded input by input (the Recorder on the runtime, as `--record` attaches
// it) plays back to the very same state. The recorded run is a win of level 1 by a small bot
// that walks, bombs the bricks in its way and keeps out of its own blasts; the replay must win
// it again, write the same progress and end with the same state hash.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <queue>
#include <sstream>

#include "actors/player.h"
#include "level/level_controller.h"
#include "support/harness.h"
#include "support/invariants.h"
#include "support/moves.h"

namespace {

using testing_support::Game;

using testing_support::Cell;
using testing_support::cheapest;
using testing_support::Costs;
using testing_support::kDirs;
using testing_support::kFar;
using testing_support::kKeys;

// Level 1 has neither walkers nor a turret: the only danger is the bot's own bomb.
class Level1Bot {
 public:
  explicit Level1Bot(Game& g) : g_(g) {}

  bool win() {
    lc_ = g_.playLevel(1);
    if (!lc_) return false;
    f_ = lc_->_playerA.get();
    while (g_.runtime.now() < 200'000 && lc_->_playerATRAIESTE && !lc_->_playerAFINISH) {
      if (f_->hasKeyboard()) act();
      g_.script("wait 20\n");
    }
    if (!lc_->_playerAFINISH) return false;
    g_.script("wait 6000\n");  // the ending tick, the write and the way back to the points
    return true;
  }

 private:
  Cell here() const {
    return {f_->i_tempNR_TOfindPlayerAintoBoardArray, f_->j_tempNR_TOfindPlayerAintoBoardArray};
  }
  int at(Cell c) const { return lc_->level[c.r][c.c]; }
  bool inBlast(Cell c) const {
    if (!bomb_ || g_.runtime.now() > bombAt_ + 3040) return false;
    if (c == *bomb_) return true;
    for (const auto& d : kDirs) {
      Cell n{bomb_->r + d.r, bomb_->c + d.c};
      if (at(n) != 1 && n == c) return true;
    }
    return false;
  }
  void step(Cell to) {
    const Cell h = here();
    for (int k = 0; k < 4; ++k)
      if (h.r + kDirs[k].r == to.r && h.c + kDirs[k].c == to.c)
        g_.script("key " + std::to_string(kKeys[k]) + "\n");
  }
  // The first step of the cheapest way to `goal`: a free cell costs 1, a brick a bomb (10).
  std::optional<Cell> towards(Cell goal) const {
    const Cell h = here();
    const Costs way = cheapest(h, [&](Cell, Cell n) { return at(n) == 1 ? -1 : at(n) == 2 ? 10 : 1; });
    if (goal == h || way.cost[goal.r][goal.c] >= kFar) return std::nullopt;
    Cell c = goal;
    while (!(way.prev[c.r][c.c] == h)) c = way.prev[c.r][c.c];
    return c;
  }
  // The first step to the nearest cell out of the blast, over free ground.
  std::optional<Cell> escape() const {
    const Cell h = here();
    std::array<std::array<int, 14>, 10> seen{};
    std::array<std::array<Cell, 14>, 10> prev{};
    std::queue<Cell> q;
    q.push(h);
    seen[h.r][h.c] = 1;
    while (!q.empty()) {
      Cell u = q.front();
      q.pop();
      if (!inBlast(u)) {
        Cell c = u;
        while (!(prev[c.r][c.c] == h)) c = prev[c.r][c.c];
        return c;
      }
      for (const auto& dd : kDirs) {
        Cell n{u.r + dd.r, u.c + dd.c};
        if (at(n) != 0 || seen[n.r][n.c]) continue;
        seen[n.r][n.c] = 1;
        prev[n.r][n.c] = u;
        q.push(n);
      }
    }
    return std::nullopt;
  }
  void act() {
    const Cell h = here();
    if (inBlast(h)) {
      if (auto n = escape()) step(*n);
      return;
    }
    const Cell goal = f_->aiLuatDejaKEY
                          ? Cell{lc_->pozitiaDOORS_InArray_cumArVeniY, lc_->pozitiaDOORS_InArray_cumArVeniX}
                          : Cell{lc_->pozitiaKEY_InArray_cumArVeniY, lc_->pozitiaKEY_InArray_cumArVeniX};
    auto next = towards(goal);
    if (!next) return;
    if (at(*next) == 0) {
      if (!inBlast(*next)) step(*next);
      return;
    }
    if (f_->bombaInCursDeExplozie || (bomb_ && g_.runtime.now() < bombAt_ + 3300)) return;
    bomb_ = h;
    bombAt_ = g_.runtime.now();
    if (!escape()) {
      bomb_.reset();
      return;
    }
    g_.script("key 32\n");
  }

  Game& g_;
  game::LevelController* lc_ = nullptr;
  game::playerA* f_ = nullptr;
  std::optional<Cell> bomb_;
  rt::Ms bombAt_ = 0;
};

std::vector<nlohmann::json> fileWrites(const nlohmann::json& events) {
  std::vector<nlohmann::json> w;
  for (const auto& e : events)
    if (e["kind"] == "file") w.push_back(e);
  return w;
}
bool played(const nlohmann::json& events, const std::string& sound) {
  for (const auto& e : events)
    if (e["kind"] == "sound" && e["name"] == sound) return true;
  return false;
}

TEST(Replay, ARecordedWinPlaysBackToTheSameState) {
  rt::Options o = Game::defaults();
  o.seed = 31;
  std::ostringstream recorded;
  std::string hash;
  {
    Game g(o);
    testing_support::Invariants inv(g.runtime);
    rt::Recorder rec(g.runtime, recorded, "#!gravok --seed 31 --permission granted --ads supported\n");
    Level1Bot bot(g);
    ASSERT_TRUE(bot.win()) << "the bot did not win level 1";
    EXPECT_EQ(inv.check(), std::vector<std::string>{});
    auto events = g.events();
    ASSERT_EQ(fileWrites(events).size(), 2u);  // the "1" of the first opening, the "2" of the win
    EXPECT_EQ(fileWrites(events)[1]["content"], "2");
    hash = rt::Driver::stateHash(*g.runtime.root());
    rec.finish();
  }
  const std::string script = recorded.str();
  // Inputs only, with exact times and coordinates: no taps by path, no dumps.
  EXPECT_EQ(script.find("tap "), std::string::npos);
  EXPECT_NE(script.find("press "), std::string::npos);
  EXPECT_NE(script.find("key 32"), std::string::npos);
  EXPECT_NE(script.find("# end: t "), std::string::npos);
  EXPECT_NE(script.find(hash), std::string::npos);

  Game replay(o);
  std::istringstream in(script + "dump\n");
  replay.driver.run(in);
  std::string last, line;
  for (std::istringstream lines(replay.out.str()); std::getline(lines, line);) {
    EXPECT_EQ(line.find("\"error\""), std::string::npos) << line;
    last = line;
  }
  EXPECT_EQ(nlohmann::json::parse(last).value("hash", ""), hash);
  auto events = replay.events();
  ASSERT_EQ(fileWrites(events).size(), 2u);
  EXPECT_EQ(fileWrites(events)[1]["content"], "2");
  EXPECT_TRUE(played(events, "nextLevSound"));
  EXPECT_EQ(replay.runtime.files().read(game::kProgressPath), "2");
}

TEST(Replay, PressReleaseAndCancelRepeatWhatThePointerDid) {
  // A press on Play released elsewhere is no click; a press cancelled by the system is none
  // either; a press and release on Play is. Recorded and replayed, the same happens.
  rt::Options o = Game::defaults();
  std::ostringstream recorded;
  auto drive = [](Game& g) {
    rt::Rect b = g.find("_coperta/playbtn")->bounds();
    const double x = b.x + b.w / 3.0, y = b.y + b.h / 7.0;  // not a round number
    g.runtime.pointerDown(x, y);
    g.runtime.advance(120);
    g.runtime.pointerUp(5.5, 5.25);
    g.runtime.pointerDown(x, y);
    g.runtime.pointerCancel();
    g.runtime.pointerUp(x, y);
    g.runtime.advance(33);
    g.runtime.pointerDown(x, y);
    g.runtime.pointerUp(x, y);
    g.runtime.advance(3500);
  };
  std::string hash;
  int clicksLive = 0;
  {
    Game g(o);
    rt::Recorder rec(g.runtime, recorded, "");
    g.events();
    drive(g);
    for (const auto& e : g.events()) clicksLive += e["kind"] == "sound" && e["name"] == "clickSound";
    hash = rt::Driver::stateHash(*g.runtime.root());
  }
  EXPECT_EQ(clicksLive, 1);
  EXPECT_NE(recorded.str().find("cancel\n"), std::string::npos);

  Game replay(o);
  replay.events();
  std::istringstream in(recorded.str() + "dump\n");
  replay.driver.run(in);
  std::string last, line;
  for (std::istringstream lines(replay.out.str()); std::getline(lines, line);) last = line;
  EXPECT_EQ(nlohmann::json::parse(last).value("hash", ""), hash);
  int clicks = 0;
  for (const auto& e : replay.events()) clicks += e["kind"] == "sound" && e["name"] == "clickSound";
  EXPECT_EQ(clicks, 1);
}

TEST(Replay, TheHashFollowsTheStateAndOnlyIt) {
  Game a, b;
  const std::string before = rt::Driver::stateHash(*a.runtime.root());
  EXPECT_EQ(before, rt::Driver::stateHash(*b.runtime.root()));
  EXPECT_EQ(before.size(), 16u);
  a.script("wait 1\n");  // the title's timeline moves on the first frames
  a.script("wait 100\n");
  EXPECT_NE(rt::Driver::stateHash(*a.runtime.root()), before);
  // `dump` carries it, for the object at PATH.
  auto j = nlohmann::json::parse(b.script("dump _coperta\n"));
  EXPECT_EQ(j["hash"], rt::Driver::stateHash(*b.find("_coperta")));
}

}  // namespace
