#include "platform/sdl/canvas.h"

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
  if (IMG_SavePNG(impl_->surface.get(), file.c_str()) != 0) {
    error = sdlError("cannot write " + file.string());
    return false;
  }
  return true;
}

RenderStats Canvas::stats() const {
  const SdlRenderer& r = *impl_->renderer;
  return {r.cachedImages(), r.cachedTexts(), r.imageRasterisations(), r.textRenders(), r.layerRedraws()};
}

}  // namespace platform
