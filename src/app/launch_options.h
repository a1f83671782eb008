#pragma once

// The options every build of the game starts from, before a command line or a page changes
// any of them.

#include <filesystem>

#include "runtime/runtime.h"

namespace game {

// The banner unit used when none is configured: the ad network's documented test unit.
inline constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";

// Documents in `documents`, the banner unit from $GRAVOK_BANNER_UNIT or else the test unit,
// random numbers seeded from the clock; the rest as rt::Options has it.
rt::Options launchOptions(std::filesystem::path documents);

}  // namespace game
