#pragma once

// The soak: one game plays level after level through the driver (enter, play a little, leave
// by the back button, back on the level-select screen), the invariants checked after every
// command and resident memory sampled after every level.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/invariants.h"

namespace testing_support {

struct SoakResult {
  int levels = 0;  // levels played to their end
  rt::Ms virtualMs = 0;
  std::vector<long> rssKiB;         // after each level
  std::vector<std::string> broken;  // what broke, with the level it broke in
  // Growth of resident memory per level, from a least-squares line through the samples after
  // the first `warmup` levels (allocator pools and caches fill first).
  double growthPerLevelKiB(std::size_t warmup) const {
    if (rssKiB.size() < warmup + 2) return 0;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = warmup; k < rssKiB.size(); ++k) {
      double x = static_cast<double>(k), y = static_cast<double>(rssKiB[k]);
      n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
  }
};

inline long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// `each(level index, result so far)` runs after every level, e.g. to print progress.
inline SoakResult soak(int levels, std::uint64_t seed = 1,
                       const std::function<void(int, const SoakResult&)>& each = {}) {
  rt::Options o = Game::defaults();
  o.seed = seed;
  o.documents = freshDir("soak");
  std::filesystem::create_directories(o.documents / "gravok");
  std::ofstream(o.documents / "gravok" / "level.txt") << "9";
  SoakResult r;
  {
    Game g(o);
    Invariants inv(g.runtime);
    std::mt19937_64 rng(seed);
    int lineNo = 0;
    auto run = [&](const std::string& line, int level) {
      rt::Driver::Step s = g.driver.execute(line, ++lineNo);
      if (s.kind == rt::Driver::Step::Wait) g.runtime.advance(s.wait);
      for (const auto& b : inv.check()) r.broken.push_back("level run " + std::to_string(level) + ": " + b);
      g.out.str("");
      g.events();
    };
    run("tap _coperta/playbtn", 0);
    run("wait 3500", 0);
    static const int kKeys[] = {37, 38, 39, 40, 32};
    for (int n = 1; n <= levels && r.broken.empty(); ++n) {
      const int k = 1 + (n - 1) % 9;
      const std::string lc = "_level" + std::to_string(k);
      run("tap _selectLevel/point" + std::to_string(k), n);
      auto* level = g.find(lc);
      if (!level || level->parent() != g.find("")) {
        r.broken.push_back("level run " + std::to_string(n) + ": level " + std::to_string(k) +
                           " did not start");
        break;
      }
      run("wait 3000", n);
      run("tap " + lc + "/_medievalBanner", n);
      run("wait 1100", n);
      for (int m = 0; m < 12; ++m) {
        run("key " + std::to_string(kKeys[rng() % 5]), n);
        run("wait " + std::to_string(100 + rng() % 500), n);
      }
      run("tap " + lc + "/_backToMenu", n);
      // The last tick within a second, the removal 4.5 s later, the points armed by 5 s.
      run("wait 6100", n);
      if (g.find(lc) && g.find(lc)->parent()) {
        r.broken.push_back("level run " + std::to_string(n) + ": level " + std::to_string(k) +
                           " did not leave");
        break;
      }
      ++r.levels;
      r.rssKiB.push_back(residentKiB());
      if (each) each(n, r);
    }
    r.virtualMs = g.runtime.now();
  }
  std::filesystem::remove_all(o.documents);
  return r;
}

}  // namespace testing_support
