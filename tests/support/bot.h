#pragma once

// A small bot that plays a level as a player would, through the automation driver's commands
// (tap, key, wait), reading the board between moves. It walks, bombs the bricks in its way,
// takes the key and goes through the door, keeping clear of its own blasts, of the walkers and
// of the turret's projectile.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actors/player.h"
#include "actors/turret.h"
#include "actors/walker.h"
#include "level/level_controller.h"
#include "support/harness.h"
#include "support/moves.h"

namespace testing_support {

// Whether these logged events hold the jingle of a level won.
inline bool wonLevel(const nlohmann::json& events) {
  for (const auto& e : events)
    if (e["kind"] == "sound" && e["name"] == "nextLevSound") return true;
  return false;
}

struct PendingBomb {
  Cell at;
  rt::Ms fuseEndsAt;
};

class Bot {
 public:
  Bot(testing_support::Game& g, int level) : g_(g), level_(level) {}

  // Plays the level from the level-select screen to its end; true when it was won.
  bool play() {
    send("tap _selectLevel/point" + std::to_string(level_) + "\nwait 3500\n");
    lc_ = g_.as<game::LevelController>("_level" + std::to_string(level_));
    if (!lc_) return fail("no level controller");
    send("tap _level" + std::to_string(level_) + "/_medievalBanner\nwait 1100\n");
    f_ = lc_->_playerA.get();
    if (!f_->parent()) return fail("play did not start");
    playFrom_ = sent_.size();
    const rt::Ms deadline = g_.runtime.now() + 1000LL * lc_->row.seconds;
    while (g_.runtime.now() < deadline) {
      if (!lc_->_playerATRAIESTE) return fail("the figure died");
      if (lc_->countdown_number <= 0) return fail("the time ran out or the turret hit");
      if (lc_->_playerAFINISH) break;
      if (f_->hasKeyboard()) act();
      send("wait 20\n");
    }
    if (!lc_->_playerAFINISH) return fail("not through the door in time");
    g_.events();
    send("wait 3000\n");
    return wonLevel(g_.events()) || fail("no next-level sound");
  }

  std::string why;
  // Where the bot's lines go: the driver by default; a test may play them another way (a game
  // pad, say), each line as the driver would carry it out.
  std::function<void(const std::string&)> drive;
  // Every line the bot sent, in order: played back on a game of the same seed, the same game.
  const std::string& sent() const { return sent_; }
  // Where in sent() the level is in play (the banner tapped and gone).
  std::size_t playFrom() const { return playFrom_; }

 private:
  bool fail(const std::string& what) {
    why = what + " at " + std::to_string(g_.runtime.now()) + " ms, figure at (" + std::to_string(here().r) +
          ", " + std::to_string(here().c) + ")";
    return false;
  }
  void send(const std::string& lines) {
    sent_ += lines;
    if (drive) {
      std::istringstream in(lines);
      for (std::string line; std::getline(in, line);) drive(line);
    } else {
      g_.script(lines);
    }
  }
  Cell here() const {
    return {f_ ? f_->i_tempNR_TOfindPlayerAintoBoardArray : 0,
            f_ ? f_->j_tempNR_TOfindPlayerAintoBoardArray : 0};
  }
  int at(Cell c) const { return lc_->level[c.r][c.c]; }
  bool inside(Cell c) const { return c.r >= 0 && c.r < 10 && c.c >= 0 && c.c < 14; }

  std::vector<game::enemy*> activeWalkers() const {
    std::vector<game::enemy*> v;
    const bool flags[] = {lc_->_enemyATRAIESTE, lc_->_enemyBTRAIESTE, lc_->_enemyCTRAIESTE};
    game::enemy* ws[] = {lc_->_enemyA.get(), lc_->_enemyB.get(), lc_->_enemyC.get()};
    for (int k = 0; k < 3; ++k)
      if (ws[k]->parent() == lc_ && ws[k]->visible && flags[k]) v.push_back(ws[k]);
    return v;
  }

  // Cells a walker is on or may step onto at its next step.
  bool nearWalker(Cell c) const {
    for (auto* w : activeWalkers()) {
      const Cell cells[] = {{w->i_tempNR_TOfindEnemyAintoBoardArray, w->j_tempNR_TOfindEnemyAintoBoardArray},
                            {static_cast<int>((w->y + 25) / 50), static_cast<int>((w->x + 25) / 50)}};
      for (const auto& wc : cells) {
        if (std::abs(wc.r - c.r) + std::abs(wc.c - c.c) <= 1) return true;
      }
    }
    return false;
  }

  // Cells a walker stands on or is stepping onto.
  bool onWalker(Cell c) const {
    for (auto* w : activeWalkers()) {
      if (w->i_tempNR_TOfindEnemyAintoBoardArray == c.r && w->j_tempNR_TOfindEnemyAintoBoardArray == c.c)
        return true;
      if (static_cast<int>((w->y + 25) / 50) == c.r && static_cast<int>((w->x + 25) / 50) == c.c) return true;
    }
    return false;
  }

  // Cells a fresh projectile would reach too soon to step aside.
  bool nearTurret(Cell c) const { return lc_->row.turret && c.c >= 11 && c.r >= 2 && c.r <= 5; }

  void press(int key) { send("key " + std::to_string(key) + "\n"); }

  void stepTo(Cell n) {
    const Cell h = here();
    for (int k = 0; k < 4; ++k)
      if (h.r + kDirs[k].r == n.r && h.c + kDirs[k].c == n.c) press(kKeys[k]);
  }

  // One move of a plan: a step to a neighbour, or standing still, for one input period.
  static constexpr int kFramesPerMove = 24;  // 400 ms at 60 frames a second
  static constexpr int kStepFrames = 18;     // the 0.3 s step

  // Where the figure's collision point is drawn `frame` frames into a move from a to b.
  static rt::Rect pointAt(Cell a, Cell b, int frame) {
    const double s = std::min(1.0, frame / static_cast<double>(kStepFrames)), e = 1 - (1 - s) * (1 - s);
    return {50.0 * (a.c + (b.c - a.c) * e) + 15, 50.0 * (a.r + (b.r - a.r) * e) + 15, 20, 20};
  }

  // The blast cells of a pending bomb and the frame its fuse ends at, counted from now.
  struct Blast {
    std::vector<Cell> cells;
    int frame;
  };
  std::vector<Blast> blasts() const {
    std::vector<Blast> out;
    const rt::Ms now = g_.runtime.now();
    for (const auto& b : bombs_) {
      if (b.fuseEndsAt < now) continue;
      Blast bl{{b.at}, static_cast<int>((b.fuseEndsAt - now) * 60 / 1000)};
      const int reach = lc_->_thunderAFostLuat ? 2 : 1;
      for (const auto& d : kDirs)
        for (int k = 1; k <= reach; ++k) {
          Cell n{b.at.r + d.r * k, b.at.c + d.c * k};
          if (!inside(n) || at(n) == 1) break;
          bl.cells.push_back(n);
        }
      out.push_back(std::move(bl));
    }
    return out;
  }

  // Whether a move from a to b, starting `first` frames from now, is safe from the projectile
  // in flight, the pending blasts and the walkers.
  bool moveSafe(Cell a, Cell b, int first, const std::vector<Blast>& bl) const {
    if (bold_ ? onWalker(b) : nearWalker(b)) return false;
    const Cell thunder{lc_->pozitiaThunder_InArray_cumArVeniY, lc_->pozitiaThunder_InArray_cumArVeniX};
    if (!bl.empty() && b == thunder && !lc_->_thunderAFostLuat) return false;
    const game::Particle* p = nullptr;
    if (auto* t = lc_->_reclaimer.get(); t && !t->particlesArray.empty()) p = t->particlesArray[0].get();
    for (int k = 0; k < kFramesPerMove; ++k) {
      const int frame = first + k;
      const rt::Rect point = pointAt(a, b, k);
      if (p) {
        const double px = p->x - frame * p->xSpeed, py = p->y - frame * p->ySpeed;
        if (px >= -200 && px <= 800 && py >= -200 && py <= 500 &&
            rt::Rect{px - 5, py - 5, 24, 24}.overlaps(point))
          return false;
      }
      for (const auto& x : bl) {
        if (std::abs(x.frame - frame) > 2) continue;
        for (const auto& c : x.cells)
          if (rt::Rect{50.0 * c.c + 5, 50.0 * c.r + 5, 40, 40}.overlaps(point)) return false;
      }
    }
    return true;
  }

  // The best safe plan of `depth` moves: the cost to the goal where it ends, or nothing.
  void search(Cell a, int depth, int move, const std::vector<Blast>& bl,
              const std::vector<std::vector<int>>& cost, int& best, std::vector<Cell>& plan,
              std::vector<Cell>& bestPlan, long& budget) const {
    if (--budget < 0) return;
    if (move == depth) {
      // Where it ends counts most; on the way, the sooner it gets closer the better.
      int score = cost[a.r][a.c] * 4;
      for (const auto& c : plan) score += cost[c.r][c.c];
      if (score < best) {
        best = score;
        bestPlan = plan;
      }
      return;
    }
    for (int k = -1; k < 4; ++k) {
      Cell b = k < 0 ? a : Cell{a.r + kDirs[k].r, a.c + kDirs[k].c};
      if (k >= 0 && at(b) != 0) continue;
      if (!moveSafe(a, b, move * kFramesPerMove, bl)) continue;
      plan.push_back(b);
      search(b, depth, move + 1, bl, cost, best, plan, bestPlan, budget);
      plan.pop_back();
    }
  }

  // The cost to the goal from every cell: a step over free ground, more through a brick.
  std::vector<std::vector<int>> costTo(Cell goal) const {
    const Costs way = cheapest(goal, [&](Cell u, Cell n) {
      if (!inside(n) || at(n) == 1) return -1;
      return (at(u) == 2 ? 12 : 1) + (nearTurret(n) ? 6 : 0);
    });
    std::vector<std::vector<int>> cost;
    for (const auto& row : way.cost) cost.emplace_back(row.begin(), row.end());
    return cost;
  }

  std::optional<std::vector<Cell>> bestPlan(int depth, const std::vector<Blast>& bl,
                                            const std::vector<std::vector<int>>& cost, Cell from,
                                            int firstMove = 0) const {
    int best = 1 << 30;
    std::vector<Cell> plan, chosen;
    long budget = 200000;
    search(from, depth, firstMove, bl, cost, best, plan, chosen, budget);
    if (best == (1 << 30)) return std::nullopt;
    return chosen;
  }

  void act() {
    const Cell h = here();
    const Cell goal = f_->aiLuatDejaKEY
                          ? Cell{lc_->pozitiaDOORS_InArray_cumArVeniY, lc_->pozitiaDOORS_InArray_cumArVeniX}
                          : Cell{lc_->pozitiaKEY_InArray_cumArVeniY, lc_->pozitiaKEY_InArray_cumArVeniX};
    const auto cost = costTo(goal);
    auto bl = blasts();

    // A brick next on the way: bomb it when the figure can live through the blast.
    Cell next = h;
    for (const auto& d : kDirs) {
      Cell n{h.r + d.r, h.c + d.c};
      if (at(n) != 1 && cost[n.r][n.c] < cost[next.r][next.c]) next = n;
    }
    bool walkerInReach = false;
    for (auto* w : activeWalkers()) {
      const Cell wc{w->i_tempNR_TOfindEnemyAintoBoardArray, w->j_tempNR_TOfindEnemyAintoBoardArray};
      for (const auto& d : kDirs)
        for (int k = 1; k <= (lc_->_thunderAFostLuat ? 2 : 1); ++k) {
          Cell n{h.r + d.r * k, h.c + d.c * k};
          if (at(n) == 1) break;
          if (n == wc) walkerInReach = true;
        }
    }
    const bool brickNext = at(next) == 2 || walkerInReach;
    if (brickNext && !f_->bombaInCursDeExplozie && lc_->countBomb > 0 && bl.empty()) {
      bombs_.push_back({h, g_.runtime.now() + 3000});
      auto withBomb = blasts();
      // The bomb press itself keeps the figure still for one move.
      std::vector<std::vector<int>> flat(10, std::vector<int>(14, 0));
      if (moveSafe(h, h, 0, withBomb) && bestPlan(9, withBomb, flat, h, 1)) {
        press(32);
        return;
      }
      bombs_.pop_back();
    }

    auto plan = bestPlan(5, bl, cost, h);
    if (!plan) plan = bestPlan(3, bl, cost, h);
    if (!plan) {
      bold_ = true;
      plan = bestPlan(3, bl, cost, h);
      bold_ = false;
    }
    if (plan && !plan->empty() && !((*plan)[0] == h)) stepTo((*plan)[0]);
  }

  testing_support::Game& g_;
  int level_;
  game::LevelController* lc_ = nullptr;
  game::playerA* f_ = nullptr;
  std::vector<PendingBomb> bombs_;
  bool bold_ = false;  // when no plan keeps clear of the walkers, only their own cells count
  std::string sent_;
  std::size_t playFrom_ = 0;
};

// One level played by the bot from the title, as lines of the driver: `before` reaches the
// level in play, `play` is the level to its end. A fresh game of options(seed) given the same
// lines plays the same game, so the lines can be timed without the bot's own thinking.
struct PlayedLevel {
  std::string before, play;
  bool won = false;
  std::string why;
  rt::Ms endMs = 0;  // the game's clock after the last line

  // Level 9 open, as a player who has won the first eight has it; the documents folder under
  // `base`.
  static rt::Options options(std::uint64_t seed,
                             const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    rt::Options o = Game::defaults();
    o.seed = seed;
    o.documents = freshDir("played", base);
    std::filesystem::create_directories(o.documents / "gravok");
    std::ofstream(o.documents / "gravok" / "level.txt") << "9";
    return o;
  }
};

inline PlayedLevel playLevel(int level, std::uint64_t seed) {
  Game g(PlayedLevel::options(seed));
  const std::string title = "tap _coperta/playbtn\nwait 3500\n";
  g.script(title);
  Bot bot(g, level);
  PlayedLevel p;
  p.won = bot.play();
  p.why = bot.why;
  p.before = title + bot.sent().substr(0, bot.playFrom());
  p.play = bot.sent().substr(bot.playFrom());
  p.endMs = g.runtime.now();
  std::filesystem::remove_all(g.documents());
  return p;
}

}  // namespace testing_support
