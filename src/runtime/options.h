#pragma once

// What a run of the runtime is started with: from the command line, or a test's own.

#include <cstdint>
#include <filesystem>
#include <string>

#include "permission.h"

namespace rt {

struct Options {
  bool headless = false;
  std::uint64_t seed = 0;
  std::filesystem::path documents;
  PermissionStatus permission = PermissionStatus::Granted;
  bool adsSupported = true;
  std::string bannerUnit;
};

}  // namespace rt
