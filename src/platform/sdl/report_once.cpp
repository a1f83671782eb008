/*
 * Keeps each distinct message in a process-long set, printing only when insertion succeeds.
 */
#include "platform/sdl/report_once.h"

#include <cstdio>
#include <set>

namespace platform {

void reportOnce(const std::string& what) {
  static std::set<std::string> said;
  if (said.insert(what).second) std::fprintf(stderr, "gravok: %s\n", what.c_str());
}

}  // namespace platform
