#pragma once

// Owning handles for SDL objects. Every handle is created through `sdlCheck`, so a failed
// creation throws with SDL's own reason instead of leaving a null pointer to crash on later.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

struct SdlDeleter {
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
  void operator()(SDL_RWops* p) const { SDL_RWclose(p); }
  void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using RWopsPtr = std::unique_ptr<SDL_RWops, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

// "what: SDL's last error".
inline std::string sdlError(const std::string& what) {
  return what + ": " + SDL_GetError();
}

// Takes ownership of `p`; throws std::runtime_error naming `what` and SDL's reason when null.
template <class T>
std::unique_ptr<T, SdlDeleter> sdlCheck(T* p, const std::string& what) {
  if (p == nullptr) throw std::runtime_error(sdlError(what));
  return std::unique_ptr<T, SdlDeleter>(p);
}

// SDL_image and SDL_ttf, initialised once per process on first use and shut down at exit.
// Both the window and the headless screenshot need them, in either order.
class SdlLibraries {
 public:
  static void ensure();
  SdlLibraries(const SdlLibraries&) = delete;
  SdlLibraries& operator=(const SdlLibraries&) = delete;

 private:
  SdlLibraries();
  ~SdlLibraries();
};

}  // namespace platform
