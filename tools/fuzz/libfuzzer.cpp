// A libFuzzer target: the input bytes choose a session's commands, with the vocabulary of the
// seeded sessions, and every invariant is checked after each command. A broken invariant
// prints the session's replay script and aborts, so that libFuzzer keeps the input.
//
// Build with clang: cmake -DCMAKE_CXX_COMPILER=clang++ -DGRAVOK_LIBFUZZER=ON ...; run
// build/tools/fuzz/gravok-libfuzzer -max_total_time=60 -timeout=30

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto byte = [&]() -> unsigned { return at < size ? data[at++] : 0; };
  // Each choice takes two bytes, so that ranges up to 5000 are reachable.
  auto next = [&](unsigned n) -> unsigned { return ((byte() << 8) | byte()) % n; };
  testing_support::FuzzSession s;
  s.seed = byte();
  s.progress = 1 + static_cast<int>(byte() % 9);
  s.lines = {"tap _coperta/playbtn", "wait 3500"};
  while (at < size && s.lines.size() < 400) s.lines.push_back(testing_support::fuzzCommand(next));
  testing_support::FuzzOutcome out = testing_support::runSession(s);
  if (!out.ok()) {
    std::fputs(testing_support::replayScript(s, &out).c_str(), stderr);
    std::abort();
  }
  return 0;
}
