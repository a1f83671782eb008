// gravok-soak: plays many levels back to back in one process through the automation driver,
// checking every invariant after each command, and prints how resident memory grows per
// level. Build it without the sanitizers for the memory figure: their quarantine of freed
// memory grows by design.
//
// usage: gravok-soak [LEVELS (default 1000)] [SEED]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/soak.h"

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  if (levels <= 0) {
    std::fprintf(stderr, "usage: gravok-soak [LEVELS] [SEED]\n");
    return 2;
  }
  const int every = levels >= 100 ? levels / 10 : 1;
  auto r = testing_support::soak(levels, seed, [&](int n, const testing_support::SoakResult& so) {
    if (n % every == 0) std::printf("level %d: resident %ld KiB\n", n, so.rssKiB.back());
    std::fflush(stdout);
  });
  for (const auto& b : r.broken) std::printf("broken: %s\n", b.c_str());
  const std::size_t warmup = static_cast<std::size_t>(std::max(1, levels / 10));
  // Growth over the second half too: allocator pools may still be settling after the warm-up.
  const std::size_t half = r.rssKiB.size() / 2;
  std::printf(
      "levels %d, virtual hours %.2f, resident %ld KiB after level %zu, %ld KiB at the end, "
      "growth %.3f KiB per level after level %zu, %.3f KiB per level over the second half, "
      "failures %zu\n",
      r.levels, static_cast<double>(r.virtualMs) / 3.6e6,
      r.rssKiB.size() > warmup ? r.rssKiB[warmup - 1] : 0L, warmup, r.rssKiB.empty() ? 0L : r.rssKiB.back(),
      r.growthPerLevelKiB(warmup), warmup, r.growthPerLevelKiB(half), r.broken.size());
  return r.broken.empty() && r.levels == levels ? 0 : 1;
}
