#pragma once

// Seeded random sessions: a stream of driver commands (keys, taps on the game's named objects
// and on random points, pointer presses and releases apart, waits of 0 to 5000 ms) played
// through the harness with the invariants checked after every command. A session is a pure
// function of its seed, so a seed is a replay; `replayScript` writes it out as a script that
// `gravok --headless --script` plays back.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/invariants.h"

namespace testing_support {

struct FuzzSession {
  std::uint64_t seed = 0;
  int progress = 1;  // the progress file at the start, so that every level can be reached
  std::vector<std::string> lines;
};

struct FuzzOutcome {
  int inputs = 0;        // commands other than waits carried out
  rt::Ms virtualMs = 0;  // virtual time the session ran
  int failedLine = 0;    // 1-based line after which an invariant broke; 0 when none did
  std::vector<std::string> broken;
  bool exited = false;  // the game ended itself (Exit on the title)
  std::string endHash;  // the state hash of the whole app at the end
  int levels = 0;       // levels started
  int levelsEnded = 0;  // levels that reached their ending tick
  bool ok() const { return broken.empty(); }
};

// Turns random choices into commands. `next(n)` is a number in [0, n); the byte-driven
// fuzzer and the seeded sessions share this vocabulary.
template <class Next>
std::string fuzzCommand(Next&& next) {
  static const char* const kPad[] = {"up", "down", "left", "righte", "putBomb"};
  const int level = 1 + static_cast<int>(next(9));
  const std::string lc = "_level" + std::to_string(level);
  const unsigned what = next(100);
  if (what < 30) {  // keys: mostly the game's own, sometimes anything
    static const int kKeys[] = {37, 38, 39, 40, 32};
    if (next(10) < 8) return "key " + std::to_string(kKeys[next(5)]);
    return "key " + std::to_string(static_cast<int>(next(70000)) - 10);
  }
  if (what < 55) {  // waits: most short, some long
    const unsigned ms = next(2) ? next(401) : next(5001);
    return "wait " + std::to_string(ms);
  }
  if (what < 85) {  // taps on named objects, weighted towards the way into a level
    switch (next(16)) {
      case 0:
        return "tap _coperta/playbtn";
      case 1:
        return "tap _coperta/aboutbtn";
      case 2:
        // Exit ends the run: rare, or sessions would be short.
        return next(8) == 0 ? "tap _coperta/exitbtn" : "tap _coperta/playbtn";
      case 3:
        return "tap _about/" + std::string(next(3) == 0 ? "back" : next(2) ? "musicBtn" : "soundFx");
      case 4:
      case 5:
      case 6:
        return "tap _selectLevel/point" + std::to_string(level);
      case 7:
        return "tap _selectLevel/__backToMenu";
      case 8:
      case 9:
        return "tap " + lc + "/_medievalBanner";
      case 10:
        return "tap " + lc + "/_backToMenu";
      default:
        return "tap " + lc + "/_touchController/" + kPad[next(5)];
    }
  }
  const std::string x = std::to_string(static_cast<int>(next(820)) - 10);
  const std::string y = std::to_string(static_cast<int>(next(520)) - 10);
  if (what < 95) return "pointer " + x + " " + y;
  switch (next(3)) {
    case 0:
      return "press " + x + " " + y;
    case 1:
      return "release " + x + " " + y;
    default:
      return "cancel";
  }
}

inline FuzzSession makeSession(std::uint64_t seed, int commands) {
  FuzzSession s;
  s.seed = seed;
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + 1);
  auto next = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  s.progress = 1 + static_cast<int>(next(9));
  // Into the level-select screen first: most of the game lies beyond it.
  s.lines = {"tap _coperta/playbtn", "wait 3500"};
  for (int k = 0; k < commands; ++k) s.lines.push_back(fuzzCommand(next));
  return s;
}

// Plays `s` in a fresh game, checking the invariants after every command. `stopAt` ends the
// run after that many lines (0: all).
inline FuzzOutcome runSession(const FuzzSession& s, std::size_t stopAt = 0) {
  rt::Options o = Game::defaults();
  o.seed = s.seed;
  o.documents = freshDir("fuzz");
  std::filesystem::create_directories(o.documents / "gravok");
  std::ofstream(o.documents / "gravok" / "level.txt") << s.progress;
  FuzzOutcome out;
  {
    Game g(o);
    Invariants inv(g.runtime);
    const rt::Ms start = g.runtime.now();
    const std::size_t n = stopAt ? std::min(stopAt, s.lines.size()) : s.lines.size();
    for (std::size_t k = 0; k < n && !g.runtime.exitRequested(); ++k) {
      rt::Driver::Step step = g.driver.execute(s.lines[k], static_cast<int>(k + 1));
      if (step.kind == rt::Driver::Step::Wait)
        g.runtime.advance(step.wait);
      else
        ++out.inputs;
      out.broken = inv.check();
      g.out.str("");
      g.events();
      if (!out.broken.empty()) {
        out.failedLine = static_cast<int>(k + 1);
        break;
      }
    }
    out.exited = g.runtime.exitRequested();
    out.levels = inv.levelsSeen();
    out.levelsEnded = inv.levelsEnded();
    out.endHash = rt::Driver::stateHash(*g.runtime.root());
    out.virtualMs = g.runtime.now() - start;
  }
  std::filesystem::remove_all(o.documents);
  return out;
}

// The session as a script of the driver, with how to play it back.
inline std::string replayScript(const FuzzSession& s, const FuzzOutcome* outcome = nullptr) {
  std::string t = "#!gravok --seed " + std::to_string(s.seed) + " --permission granted --ads supported\n";
  t += "# fuzz session " + std::to_string(s.seed) + "; the documents folder holds gravok/level.txt = \"" +
       std::to_string(s.progress) + "\" at the start. Play it back with\n";
  t += "#   d=$(mktemp -d); mkdir $d/gravok; printf " + std::to_string(s.progress) +
       " >$d/gravok/level.txt; gravok --headless --documents $d --script THIS_FILE\n";
  if (outcome && !outcome->ok()) {
    t += "# broken after line " + std::to_string(outcome->failedLine) + " of the commands:\n";
    for (const auto& b : outcome->broken) t += "#   " + b + "\n";
  }
  for (const auto& l : s.lines) t += l + "\n";
  return t;
}

inline std::filesystem::path saveReplay(const FuzzSession& s, const FuzzOutcome* outcome,
                                        const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  auto p = dir / ("fuzz-" + std::to_string(s.seed) + ".txt");
  std::ofstream(p) << replayScript(s, outcome);
  return p;
}

}  // namespace testing_support
