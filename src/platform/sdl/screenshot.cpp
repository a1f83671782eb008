/*
 * Takes a canvas through one frame, from clear to endFrame, before savePng, whose result is
 * returned.
 */
#include "platform/sdl/screenshot.h"

#include <exception>

#include "platform/sdl/canvas.h"

namespace platform {

bool screenshot(rt::Runtime& rt, const rt::AssetLibrary& assets, const std::filesystem::path& file,
                std::string& error) {
  try {
    Canvas canvas(assets, static_cast<int>(rt::Runtime::kDesignWidth),
                  static_cast<int>(rt::Runtime::kDesignHeight));
    canvas.clear();
    rt.renderWhole(canvas.renderer());
    canvas.endFrame();
    return canvas.savePng(file, error);
  } catch (const std::exception& e) {
    // An exception thrown on the way becomes false with its text.
    error = e.what();
    return false;
  }
}

}  // namespace platform
