#include "platform/sdl/sdl_ptrs.h"

namespace platform {

SdlLibraries::SdlLibraries() {
  if (TTF_Init() != 0) throw std::runtime_error(sdlError("cannot start SDL_ttf"));
  // PNG for screenshots; SVG needs no start-up.
  IMG_Init(IMG_INIT_PNG);
}

SdlLibraries::~SdlLibraries() {
  IMG_Quit();
  TTF_Quit();
}

void SdlLibraries::ensure() {
  static SdlLibraries libraries;
}

}  // namespace platform
