// A short soak: twenty levels back to back in one game, every invariant after every command,
// each level started, ended and removed. The memory figure is printed, not judged: the
// sanitizers' quarantine grows by design, and the 1,000-level figure comes from
// tools/soak on an optimised build.

#include "support/soak.h"

#include <gtest/gtest.h>

TEST(Soak, TwentyLevelsBackToBack) {
  auto r = testing_support::soak(20);
  std::string broken;
  for (const auto& b : r.broken) broken += "\n  " + b;
  EXPECT_TRUE(r.broken.empty()) << broken;
  EXPECT_EQ(r.levels, 20);
  std::cout << "[soak] " << r.levels << " levels, " << r.virtualMs / 1000 << " virtual s, growth "
            << r.growthPerLevelKiB(5) << " KiB per level (sanitizer build)\n";
}
