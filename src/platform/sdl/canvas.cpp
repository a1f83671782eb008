#include "platform/sdl/canvas.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_ptrs.h"

namespace platform {

struct Canvas::Impl {
  SurfacePtr surface;
  RendererPtr software;
  std::unique_ptr<SdlRenderer> renderer;  // its textures go before the SDL renderer

  ~Impl() { renderer.reset(); }
};

Canvas::Canvas(const rt::AssetLibrary& assets, int width, int height) : impl_(std::make_unique<Impl>()) {
  SdlLibraries::ensure();
  impl_->surface = sdlCheck(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32),
                            "cannot make an image");
  impl_->software = sdlCheck(SDL_CreateSoftwareRenderer(impl_->surface.get()), "cannot draw into an image");
  impl_->renderer = std::make_unique<SdlRenderer>(impl_->software.get(), assets);
}

Canvas::~Canvas() = default;

int Canvas::width() const {
  return impl_->surface->w;
}
int Canvas::height() const {
  return impl_->surface->h;
}
void Canvas::setScale(double sx, double sy) {
  impl_->renderer->setScale(sx, sy);
}
void Canvas::clear(rt::Color color) {
  impl_->renderer->clear(color);
}
rt::Renderer& Canvas::renderer() {
  return *impl_->renderer;
}
// present() on a surface only flushes, and it is where the renderer's caches are kept in trim.
void Canvas::endFrame() {
  impl_->renderer->present();
}

rt::Color Canvas::pixel(int x, int y) const {
  SDL_Surface* s = impl_->surface.get();
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
  SDL_RenderFlush(impl_->software.get());
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
  Uint32 value;
  SDL_memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
  rt::Color c;
  SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

bool Canvas::savePng(const std::filesystem::path& file, std::string& error) const {
  SDL_RenderFlush(impl_->software.get());
  // Only ever a regular file of our own: the picture goes to a new file beside the target,
  // which then takes the target's name. Nothing is written through a link, and a FIFO or a
  // device at that name is refused rather than opened (which could block for ever).
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    error = "cannot write " + file.string() + ": not a regular file";
    return false;
  }
  std::string staged = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(staged.data());
  if (fd < 0) {
    error = "cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  std::FILE* out = ::fdopen(fd, "wb");
  SDL_RWops* rw = out ? SDL_RWFromFP(out, SDL_TRUE) : nullptr;
  if (rw == nullptr) {
    error = sdlError("cannot write " + file.string());
    out ? std::fclose(out) : ::close(fd);
    ::unlink(staged.c_str());
    return false;
  }
  if (IMG_SavePNG_RW(impl_->surface.get(), rw, 1) != 0) {
    error = sdlError("cannot write " + file.string());
    ::unlink(staged.c_str());
    return false;
  }
  if (::rename(staged.c_str(), file.c_str()) != 0) {
    error = "cannot write " + file.string() + ": " + std::strerror(errno);
    ::unlink(staged.c_str());
    return false;
  }
  return true;
}

RenderStats Canvas::stats() const {
  const SdlRenderer& r = *impl_->renderer;
  return {r.cachedImages(), r.cachedTexts(),  r.imageRasterisations(),
          r.textRenders(),  r.layerRedraws(), r.imageTexturePixels()};
}

}  // namespace platform
