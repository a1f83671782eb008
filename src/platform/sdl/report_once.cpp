#include "platform/sdl/report_once.h"

#include <iostream>
#include <set>

namespace platform {

void reportOnce(const std::string& what) {
  static std::set<std::string> said;
  if (said.insert(what).second) std::cerr << "gravok: " << what << "\n";
}

}  // namespace platform
