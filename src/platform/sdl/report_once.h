#pragma once

#include <string>

namespace platform {

// Writes "gravok: what" to stderr the first time only, so a broken file is reported without
// flooding the terminal every frame.
void reportOnce(const std::string& what);

}  // namespace platform
