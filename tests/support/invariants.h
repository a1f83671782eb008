#pragma once

// The rules a running game must keep after every step, whatever the player did: call
// `check()` after each input or wait and it returns what is broken (empty: all is well).
// The fuzzer and the soak run it after every command; any test may.
//
// Some rules are about time (a level controller leaves 4.5 s after its ending tick), so the
// watcher also looks at the game once per display frame while the clock runs. It reads the
// event log without taking it: take the log (Game::events) only after `check()`.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actors/turret.h"
#include "app/main.h"
#include "app/progress.h"
#include "level/level_controller.h"
#include "runtime/runtime.h"

namespace testing_support {

class Invariants {
 public:
  // The leave takes 1500 ms and a 3 s fade, both exact; the watcher sees both moments at the
  // first display frame after them, so each may show up to one frame late.
  static constexpr rt::Ms kLeaveMs = 4500;
  static constexpr rt::Ms kFrameSlack = 17;

  explicit Invariants(rt::Runtime& runtime) : rt_(runtime), startProgress_(readFile()) {
    if (startProgress_) lastProgress_ = digit(*startProgress_);
    rt_.onEnterFrame(token_, [this] { watch(); });
  }

  // How many level controllers were seen, and how many of them reached their ending tick.
  int levelsSeen() const { return seen_; }
  int levelsEnded() const { return endedCount_; }

  std::vector<std::string> check() {
    broken_.clear();
    watch();
    auto* m = shell();
    if (!m) {
      broken_.push_back("the main controller is gone");
      return broken_;
    }
    for (auto& t : levels_) {
      if (auto lc = t.lc.lock()) {
        if (lc->parent() == m && lc->initialized()) checkBoard(t, *lc);
        checkLifetime(t, *lc, *m);
      }
    }
    std::erase_if(levels_, [](const Tracked& t) { return t.lc.expired(); });
    checkProgress();
    return broken_;
  }

 private:
  struct Tracked {
    std::weak_ptr<game::LevelController> lc;
    int number = 0;
    game::Grid cleared{};   // 1 where a brick of the layout was seen cleared
    rt::Ms endedAt = -1;    // first frame with the countdown over
    rt::Ms removedAt = -1;  // first frame off the main controller
    bool reported = false;  // one report of a late or early removal is enough
  };

  game::main* shell() const { return dynamic_cast<game::main*>(rt_.root()); }

  static bool ended(const game::LevelController& lc) {
    // The countdown re-arms itself at every tick but the last: between steps a timer that was
    // created and does not run means the level's ending tick has passed.
    return lc.countdown_timer && !lc.countdown_timer->running();
  }

  // Runs on every frame: finds new level controllers and notes when each ends and leaves.
  void watch() {
    auto* m = shell();
    if (!m) return;
    for (const auto& c : m->children()) {
      auto lc = std::dynamic_pointer_cast<game::LevelController>(c);
      if (!lc) continue;
      bool known =
          std::any_of(levels_.begin(), levels_.end(), [&](const Tracked& t) { return t.lc.lock() == lc; });
      if (!known) {
        levels_.push_back({lc, lc->number});
        ++seen_;
      }
    }
    for (auto& t : levels_) {
      auto lc = t.lc.lock();
      if (!lc) continue;
      if (t.endedAt < 0 && ended(*lc)) {
        t.endedAt = rt_.now();
        ++endedCount_;
      }
      if (t.removedAt < 0 && lc->parent() != m) t.removedAt = rt_.now();
    }
  }

  void fail(const Tracked& t, const std::string& what) {
    broken_.push_back("level " + std::to_string(t.number) + " at " + std::to_string(rt_.now()) +
                      " ms: " + what);
  }

  void checkBoard(Tracked& t, game::LevelController& lc) {
    // Cell tiles by name, in one pass over the children.
    std::map<std::string, std::vector<rt::DisplayObject*>, std::less<>> tiles;
    int projectiles = 0;
    for (const auto& c : lc.children()) {
      if (c->name.rfind("_brick", 0) == 0) tiles[c->name].push_back(c.get());
      if (c->className() == "Particle") ++projectiles;
    }
    if (lc._reclaimer) {
      for (const auto& c : lc._reclaimer->children())
        if (c->className() == "Particle") ++projectiles;
      projectiles = std::max(projectiles, static_cast<int>(lc._reclaimer->particlesArray.size()));
    }
    if (projectiles > 1) fail(t, std::to_string(projectiles) + " projectiles in flight");

    const game::Layout& layout = *lc.row.layout;
    for (int i = 0; i < game::kBoardRows; ++i) {
      for (int j = 0; j < game::kBoardCols; ++j) {
        const int v = lc.level[i][j];
        // Built only for a report (and with appends, which some compilers warn about less).
        auto cell = [i, j] {
          std::string s = "(";
          s += std::to_string(i);
          s += ", ";
          s += std::to_string(j);
          s += ")";
          return s;
        };
        if (v < 0 || v > 2) {
          fail(t, "grid " + cell() + " holds " + std::to_string(v));
        } else if (v != layout[i][j] && !(layout[i][j] == game::kBrick && v == game::kFree)) {
          fail(t,
               "grid " + cell() + " went from " + std::to_string(layout[i][j]) + " to " + std::to_string(v));
        } else if (t.cleared[i][j] && v != game::kFree) {
          fail(t, "grid " + cell() + " became a brick again");
        }
        if (layout[i][j] == game::kBrick && v == game::kFree) t.cleared[i][j] = 1;

        const std::string nm = game::LevelController::brickName(i, j);
        auto it = tiles.find(nm);
        const std::size_t n = it == tiles.end() ? 0 : it->second.size();
        if (n != 1) {
          fail(t, std::to_string(n) + " children named " + nm);
          continue;
        }
        auto* clip = dynamic_cast<rt::Clip*>(it->second.front());
        if (!clip || (v >= 0 && v <= 2 && clip->currentFrame() != v + 1))
          fail(t, nm + " shows frame " + (clip ? std::to_string(clip->currentFrame()) : "none") +
                      " for cell value " + std::to_string(v));
      }
    }

    if (lc.countBomb < 0) fail(t, "countBomb is " + std::to_string(lc.countBomb));
    for (const auto& box : {lc.countdownTXT, lc.countBombTXT})
      if (box && box->text.find('-') != std::string::npos) fail(t, box->name + " shows " + box->text);
  }

  void checkLifetime(Tracked& t, game::LevelController& lc, game::main& m) {
    const bool onShell = lc.parent() == &m;
    if (t.endedAt >= 0 && !t.reported) {
      if (onShell && rt_.now() > t.endedAt + kLeaveMs + kFrameSlack) {
        fail(t, "still shown " + std::to_string(rt_.now() - t.endedAt) + " ms after its ending tick");
        t.reported = true;
      } else if (t.removedAt >= 0 && std::llabs(t.removedAt - t.endedAt - kLeaveMs) > kFrameSlack) {
        fail(t, "removed " + std::to_string(t.removedAt - t.endedAt) + " ms after its ending tick");
        t.reported = true;
      }
    }
    if (!onShell && t.endedAt < 0 && !t.reported) {
      fail(t, "removed although it never ended");
      t.reported = true;
    }
    if (onShell) return;
    // Gone from the screen: nothing of its play may go on.
    if (lc.countdown_timer && lc.countdown_timer->running()) fail(t, "the countdown runs after removal");
    if (lc._reclaimer && lc._reclaimer->firing()) fail(t, "the turret fires after removal");
    // Discarded (the main controller holds a newer level of that number): nothing may keep
    // it alive, or whatever holds it would run on for a level nobody sees.
    const auto& held = m._level[static_cast<std::size_t>(t.number - 1)];
    if (held.get() != &lc) fail(t, "kept alive after it was discarded");
  }

  std::optional<std::string> readFile() const {
    auto p = rt_.files().resolve(game::kProgressPath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static int digit(const std::string& s) {
    return s.size() == 1 && s[0] >= '1' && s[0] <= '9' ? s[0] - '0' : 0;
  }

  void checkProgress() {
    // Every write the game made since the last look: one of "1" to "9", never lower.
    const auto& events = rt_.log().pending();
    if (events.size() < seenEvents_) seenEvents_ = 0;  // the log was taken in between
    for (std::size_t k = seenEvents_; k < events.size(); ++k) {
      const auto& e = events[k];
      if (e.value("kind", "") != "file" || e.value("action", "") != "write" ||
          e.value("path", "") != game::kProgressPath)
        continue;
      const std::string content = e.value("content", "");
      const int d = digit(content);
      if (d == 0) broken_.push_back("the progress file was written as \"" + content + "\"");
      if (d != 0 && d < lastProgress_)
        broken_.push_back("the progress file was lowered from " + std::to_string(lastProgress_) + " to " +
                          content);
      lastProgress_ = std::max(lastProgress_, d);
    }
    seenEvents_ = events.size();
    // And what the file holds now, unless it still holds what it held before the game began.
    std::optional<std::string> now = readFile();
    if (!now || now == startProgress_) return;
    const int d = digit(*now);
    if (d == 0) broken_.push_back("the progress file holds \"" + *now + "\"");
    if (d != 0 && d < lastProgress_)
      broken_.push_back("the progress file fell from " + std::to_string(lastProgress_) + " to " + *now);
    lastProgress_ = std::max(lastProgress_, d);
  }

  rt::Runtime& rt_;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  std::vector<Tracked> levels_;
  std::vector<std::string> broken_;
  std::optional<std::string> startProgress_;
  int lastProgress_ = 0;
  int seen_ = 0, endedCount_ = 0;
  std::size_t seenEvents_ = 0;
};

}  // namespace testing_support
