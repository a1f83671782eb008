#include "platform/sdl/screenshot.h"

#include <exception>

#include "platform/sdl/canvas.h"

namespace platform {

bool screenshot(rt::Runtime& rt, const rt::AssetLibrary& assets, const std::filesystem::path& file,
                std::string& error) {
  try {
    Canvas canvas(assets, static_cast<int>(rt::Runtime::kDesignWidth),
                  static_cast<int>(rt::Runtime::kDesignHeight));
    // Drawing here must not swallow a redraw that the window still owes the screen.
    bool owed = rt.needsRedraw();
    canvas.clear();
    rt.render(canvas.renderer());
    if (owed) rt.markDirty();
    canvas.endFrame();
    return canvas.savePng(file, error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace platform
