#pragma once

// The current frame as a window of the design size shows it, written as PNG. Drawn with
// SDL's software renderer into memory, so it needs no display and no video device.

#include <filesystem>
#include <string>

#include "runtime/assets.h"
#include "runtime/runtime.h"

namespace platform {

// False with `error` set when the frame cannot be drawn or the file cannot be written.
bool screenshot(rt::Runtime& rt, const rt::AssetLibrary& assets, const std::filesystem::path& file,
                std::string& error);

}  // namespace platform
