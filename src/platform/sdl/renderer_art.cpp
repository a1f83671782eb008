#include <algorithm>
#include <cstdint>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/sdl/dither.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/report_once.h"
#include "platform/sdl/svg_raster.h"
#include "runtime/text_io.h"

// How art becomes textures: rasterised at the size it is drawn (a big picture a band at a time,
// straight into its texture), held in the output's format where it is opaque (at 16 bits on a
// software window), else trimmed to the part that shows.

namespace platform {

namespace {

// Whether every pixel of `s` is fully opaque (false for a surface without alpha, to be safe).
bool opaqueSurface(SDL_Surface* s) {
  if (s->format->BytesPerPixel != 4 || s->format->Amask == 0 || SDL_LockSurface(s) != 0) return false;
  const bool opaque = opaqueRows(s->pixels, s->pitch, s->w, s->h, s->format->Amask);
  SDL_UnlockSurface(s);
  return opaque;
}

void swapSurfaceRedBlue(SDL_Surface* s) {
  swapRedBlue(s->pixels, s->pitch, s->w, s->h);
}

// The part of a 32-bit surface that shows (pixels.h); all of it for one of another kind.
SDL_Rect shownPartOf(SDL_Surface* s) {
  if (s->format->BytesPerPixel != 4) return {0, 0, s->w, s->h};
  const PixelRect r = shownPart(s->pixels, s->pitch, s->w, s->h, s->format->Amask);
  return {r.x, r.y, r.w, r.h};
}

}  // namespace

std::optional<std::string> artSource(const rt::AssetLibrary& assets, const std::string& name) {
  return rt::readTextFile(assets.artFile(name));
}

TexturePtr SdlRenderer::bandedImage(const std::string& svg, int w, int h, bool& opaque, SDL_Rect* part,
                                    SvgBands* ahead) {
  std::optional<SvgBands> own;
  if (!ahead) {
    const std::optional<SvgRoot> root = bandableRoot(svg);
    if (!root) return nullptr;
    own.emplace(svg, *root, w, h, keeps_);
  }
  Banded b;
  if (carryOn(b, ahead ? *ahead : *own, w, h, part != nullptr, true) != Bands::Done) return nullptr;
  opaque = b.opaque;
  if (part && b.top > 0) *part = {0, b.top, w, h - b.top};
  return std::move(b.texture);
}

SdlRenderer::Bands SdlRenderer::carryOn(Banded& made, SvgBands& bands, int w, int h, bool trim, bool wait) {
  std::vector<std::uint16_t> dithered;
  // Trimmed, the bands above the first that shows anything are not held (the side art's sky),
  // but for one transparent row, so that the picture stretched still fades out at its top.
  while (made.r0 < h) {
    const int r0 = made.r0;
    const int n = std::min(bands.rows(), h - r0);
    if (!wait && !bands.ready(r0)) return Bands::Going;
    SvgBands::Band b = bands.band(r0);
    if (!b.made()) return Bands::Failed;
    if (!made.texture && trim && b.clear && r0 + n < h) {
      made.opaque = false;
      made.top = r0 + n - 1;
      made.r0 += n;
      continue;
    }
    const bool bandOpaque = made.opaque && b.opaque;
    if (!made.texture || (made.opaque && !bandOpaque)) {
      const bool restart = made.texture != nullptr;  // something shows through after all
      made.texture.reset();
      made.opaque = bandOpaque;
      // On a software renderer a screen's opaque picture is held at 16 bits a pixel, dithered:
      // half the memory, and no slower to copy into the window.
      made.format = !made.opaque ? Uint32{SDL_PIXELFORMAT_ARGB8888}
                    : keeps_     ? Uint32{SDL_PIXELFORMAT_RGB565}
                                 : opaqueFormat();
      const Uint32 format = made.format;
      // Streaming, on a software window, is the same memory with its pixels open to blendInto().
      const int access = format == SDL_PIXELFORMAT_RGB565 || (keeps_ && format == SDL_PIXELFORMAT_ARGB8888)
                             ? SDL_TEXTUREACCESS_STREAMING
                             : SDL_TEXTUREACCESS_STATIC;
      made.texture.reset(SDL_CreateTexture(renderer_, format, access, w, h - made.top));
      if (!made.texture) return Bands::Failed;
      if (format != SDL_PIXELFORMAT_RGB565) bands.keepRasters();
      if (made.top > 0) {  // the transparent row above the first band held
        const std::vector<Uint32> clear(static_cast<std::size_t>(w), 0);
        const SDL_Rect row{0, 0, w, 1};
        if (SDL_UpdateTexture(made.texture.get(), &row, clear.data(), w * 4) != 0) return Bands::Failed;
      }
      if (restart) {  // the bands made so far are made again, with alpha
        bands.restart();
        made.r0 = 0;
        continue;
      }
    }
    const Uint32 format = made.format;
    if (format != SDL_PIXELFORMAT_RGB565 && !b.raster) {  // dithered before the format was known
      bands.restart();
      made.r0 = made.top > 0 ? made.top + 1 : 0;
      continue;
    }
    const SDL_Rect rect{0, r0 - made.top, w, n};
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(n);
    const SDL_Surface* s = b.raster.get();
    SDL_Texture* texture = made.texture.get();
    int ok;
    if (format == SDL_PIXELFORMAT_RGB565) {
      const std::uint16_t* rows = b.rgb565.data();
      if (b.rgb565.size() != pixels) {  // not dithered on the band's thread
        if (!s) return Bands::Failed;
        dithered.resize(pixels);
        ditherTo565(static_cast<const std::uint8_t*>(s->pixels), s->pitch, w, n, r0, dithered.data());
        rows = dithered.data();
      }
      ok = SDL_UpdateTexture(texture, &rect, rows, w * 2);
    } else if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
      ok = SDL_UpdateTexture(texture, &rect, s->pixels, s->pitch);  // the same bytes
    } else {
      std::vector<Uint32> converted(pixels);
      ok = SDL_ConvertPixels(w, n, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch, format, converted.data(),
                             w * 4);
      if (ok == 0) ok = SDL_UpdateTexture(texture, &rect, converted.data(), w * 4);
    }
    if (ok != 0) return Bands::Failed;
    made.r0 += n;
  }
  SDL_SetTextureBlendMode(made.texture.get(), made.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return Bands::Done;
}

CachedTexture* SdlRenderer::madeImage(const std::string& name, int w, int h, bool trim) {
  CachedTexture* found = images_.find(ImageKeyView{name, w, h, trim});
  // Art already made whole at this size (a mesh's) serves a picture of it as it is: a second
  // raster of the same art would hold its memory twice (the title's panel as it comes to rest).
  if (!found && trim) found = images_.find(ImageKeyView{name, w, h, false});
  if (found) {
    found->lastUsed = frame_;
    found->sx = sx_;
    found->sy = sy_;
  }
  return found;
}

CachedTexture* SdlRenderer::image(const std::string& name, int w, int h, bool trim) {
  const std::uint64_t big = bigPixelsIn(shownW_, shownH_);
  // A new screen's picture: what the screens before it drew and this frame does not (the
  // screen just faded from, the title's pictures left behind) goes before it is made, not
  // frames after, so that the two are not held at once; so it does when the picture was made
  // ahead and comes in now.
  const bool comes = frameArt_ && static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) >= big;
  if (CachedTexture* found = madeImage(name, w, h, trim)) {
    if (comes && !found->drawn) dropLeftBehind(big);  // it is used in this frame: it stays
    found->drawn = found->drawn || frameArt_ != nullptr;
    return found;
  }
  flushBlends();  // what waits to be blended may be a picture about to go
  if (comes) dropLeftBehind(big);
  auto key = std::make_tuple(name, w, h, trim);
  std::optional<CachedTexture> c;
  if (aside_ && aside_->key == key) {
    c = finishAside(true);
  } else {
    const std::unique_ptr<ArtInMaking::Coming> ahead = coming_.take(key);
    c = make(name, w, h, std::get<3>(key), ahead.get());
  }
  CachedTexture& made = images_.add(key, std::move(*c));
  made.lastUsed = frame_;
  made.drawn = frameArt_ != nullptr;
  made.sx = sx_;
  made.sy = sy_;
  return &made;
}

bool SdlRenderer::makeAside(const std::string& name, const rt::Rect& dest) {
  if (!aside_) {
    // Not begun while a screen fades over another, nor on top of what the screens before left
    // behind until it has gone (what was made for another window size too, a few frames after
    // the change): either would add to the program's peak of memory.
    if (dest.w <= 0 || dest.h <= 0 || afresh_ || faded_ || rasterThreads() <= 1) return false;
    const int w = pixelSize(dest.w, sx_), h = pixelSize(dest.h, sy_);
    if (!bigPicture(w, h) || images_.holdsBigUnusedBefore(frame_, bigPixelsIn(shownW_, shownH_)))
      return false;
    std::optional<std::string> src = artSource(assets_, name);
    // What cannot be made in bands is left to be made when drawn, which says what is wrong.
    if (!src || src->find("<svg") == std::string::npos) return false;
    auto a = std::make_unique<Aside>();
    a->svg = std::move(*src);
    const std::optional<SvgRoot> root = bandableRoot(a->svg);
    if (!root) return false;
    a->key = std::make_tuple(name, w, h, true);
    a->sx = sx_;
    a->sy = sy_;
    a->bands = std::make_unique<SvgBands>(a->svg, *root, w, h, keeps_);
    ++imageLoads_;
    aside_ = std::move(a);
  }
  carryOnAside();
  return true;
}

void SdlRenderer::carryOnAside() {
  if (!aside_) return;
  const ImageKey key = aside_->key;
  const double sx = aside_->sx, sy = aside_->sy;
  std::optional<CachedTexture> c = finishAside(false);
  if (!c) return;
  // Made between frames, as a picture kept ready on a still screen is: none has drawn it yet.
  ++madeAside_;
  CachedTexture& made = images_.add(key, std::move(*c));
  made.lastUsed = frame_;
  made.sx = sx;
  made.sy = sy;
}

std::optional<CachedTexture> SdlRenderer::finishAside(bool wait) {
  Aside& a = *aside_;
  const auto& [name, w, h, trim] = a.key;
  const Bands state = carryOn(a.made, *a.bands, w, h, trim, wait);
  if (state == Bands::Going) return std::nullopt;
  CachedTexture c;
  if (state == Bands::Done) {
    c.w = w;
    c.h = h;
    c.opaque = a.made.opaque;
    if (a.made.top > 0) c.part = {0, a.made.top, w, h - a.made.top};
    c.texture = std::move(a.made.texture);
    SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(c.texture.get(), SDL_ScaleModeLinear);
    freedBig_ = true;  // its bands' memory, freed between live blocks
  } else {
    c = make(name, w, h, trim, nullptr);
  }
  aside_.reset();
  return c;
}

void SdlRenderer::dropLeftBehind(std::uint64_t big) {
  flushBlends();  // what waits to be blended may be a picture about to go
  const bool images = images_.dropNotIn(frame_, kMaxIdleBigFrames, big,
                                        [&](const ImageKey& k) { return frameArt_->draws(std::get<0>(k)); });
  // Texts, which the frame does not name, go once they have not been drawn for a few frames.
  const bool texts =
      texts_.dropNotIn(frame_, kMaxIdleBigFrames, ~std::uint64_t{0}, [](const auto&) { return false; });
  freedBig_ = freedBig_ || images || texts;
}

std::unique_ptr<ArtInMaking::Coming> ArtInMaking::take(ImageKey& key) {
  auto it = coming_.find(key);
  if (it == coming_.end() && std::get<3>(key)) {
    std::get<3>(key) = false;  // a mesh's whole picture, begun, serves as it would made
    it = coming_.find(key);
    if (it == coming_.end()) std::get<3>(key) = true;
  }
  if (it == coming_.end()) return nullptr;
  std::unique_ptr<Coming> c = std::move(it->second);
  coming_.erase(it);
  return c;
}

bool SdlRenderer::begin(const std::string& name, int w, int h, bool trim) {
  return coming_.begin(name, w, h, trim);
}

bool ArtInMaking::begin(const std::string& name, int w, int h, bool trim, std::size_t bigAtOnce, bool ahead) {
  // Up to four pictures in the making for each thread a big picture's bands would have: small
  // ones, held whole while they wait (a tile, a figure's pose), and one big one, its first bands.
  const int threads = rasterThreads();
  if (threads <= 1 || coming_.size() >= static_cast<std::size_t>(4 * threads)) return false;
  const bool big = bigPicture(w, h);
  auto key = std::make_tuple(name, w, h, trim);
  if (coming_.count(key) != 0 || (trim && coming_.count(std::make_tuple(name, w, h, false)) != 0))
    return true;
  if (big && static_cast<std::size_t>(std::count_if(coming_.begin(), coming_.end(), [](const auto& c) {
               return c.second->bands != nullptr;
             })) >= bigAtOnce)
    return false;
  std::optional<std::string> src = artSource(*assets_, name);
  // What cannot be made is left to image(), which says so.
  if (!src || src->find("<svg") == std::string::npos) return false;
  auto c = std::make_unique<Coming>();
  c->svg = std::move(*src);
  c->ahead = ahead;
  try {
    if (big) {
      const std::optional<SvgRoot> root = bandableRoot(c->svg);
      if (!root) return false;  // whole, it would hold a big raster while it waits
      c->bands = std::make_unique<SvgBands>(c->svg, *root, w, h, dither_);
      c->bands->start();
    } else {
      c->whole = std::async(std::launch::async, [svg = &c->svg, w, h] { return rasteriseSvg(*svg, w, h); });
    }
  } catch (const std::system_error&) {
    return false;  // no thread to be had: made when drawn, as it would be anyway
  }
  ++begun_;
  coming_.emplace(std::move(key), std::move(c));
  return true;
}

CachedTexture SdlRenderer::make(const std::string& name, int w, int h, bool trim,
                                ArtInMaking::Coming* ahead) {
  CachedTexture c;
  c.w = w;
  c.h = h;
  std::optional<std::string> read;
  if (!ahead) {
    ++imageLoads_;
    read = artSource(assets_, name);
  }
  const std::string* src = ahead ? &ahead->svg : read ? &*read : nullptr;
  const bool big = bigPicture(w, h);
  // Making one leaves the loader's many small blocks freed between live ones: the frame ends
  // by giving back what it can.
  freedBig_ = freedBig_ || big;
  // The loader leaks a little on input that is not an SVG at all; such a file is known bad.
  if (src && src->find("<svg") == std::string::npos) {
    reportOnce("not an SVG picture: " + assets_.artFile(name).string());
  } else if (src && big &&
             (c.texture = bandedImage(*src, w, h, c.opaque, trim ? &c.part : nullptr,
                                      ahead ? ahead->bands.get() : nullptr))) {
    // A big picture is made a band of rows at a time, straight into its texture.
  } else if (src) {
    SurfacePtr surface = ahead && ahead->whole.valid() ? ahead->whole.get() : rasteriseSvg(*src, w, h);
    if (surface) {
      c.opaque = opaqueSurface(surface.get());
      if (c.opaque) {
        // In the output's own format an opaque picture is copied row by row, not converted.
        // The loader's bytes are R, G, B, A: swapped in place they are ARGB8888's, with no
        // second megabyte for a copy.
        if (surface->format->format == SDL_PIXELFORMAT_ABGR8888) {
          swapSurfaceRedBlue(surface.get());
          c.texture = opaqueTexture(surface->pixels, surface->w, surface->h, surface->pitch);
          if (!c.texture) swapSurfaceRedBlue(surface.get());  // back to the bytes its format says
        } else if (SurfacePtr argb{SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0)}) {
          c.texture = opaqueTexture(argb->pixels, argb->w, argb->h, argb->pitch);
        }
      }
      // Only the part with something to show is kept: the transparent margins of a figure's
      // frames are a third of their memory.
      if (!c.texture) c.texture = trim ? shownTexture(surface.get(), c.part) : wholeTexture(surface.get());
    }
    if (!c.texture) reportOnce(sdlError("cannot draw art " + assets_.artFile(name).string()));
  } else {
    reportOnce("cannot read art " + assets_.artFile(name).string());
  }
  if (c.texture) {
    SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(c.texture.get(), SDL_ScaleModeLinear);
  }
  return c;
}

TexturePtr SdlRenderer::wholeTexture(SDL_Surface* s) {
  if (keeps_) {
    // On a software window, ARGB8888 and streaming: the same memory, open to blendInto().
    TexturePtr t(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h));
    void* pixels = nullptr;
    int pitch = 0;
    if (t && SDL_LockTexture(t.get(), nullptr, &pixels, &pitch) == 0) {
      const int ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                                       SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
      SDL_UnlockTexture(t.get());
      if (ok == 0) return t;
    }
  }
  return TexturePtr(SDL_CreateTextureFromSurface(renderer_, s));
}

TexturePtr SdlRenderer::shownTexture(SDL_Surface* s, SDL_Rect& part) {
  part = {0, 0, 0, 0};
  const SDL_Rect shown = shownPartOf(s);
  if (shown.w > 0 && shown.h > 0 && shown.w * shown.h < s->w * s->h * 9 / 10) {
    auto* first =
        static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(shown.y) * s->pitch + 4 * shown.x;
    if (SurfacePtr view{
            SDL_CreateRGBSurfaceWithFormatFrom(first, shown.w, shown.h, 32, s->pitch, s->format->format)}) {
      if (TexturePtr t = wholeTexture(view.get())) {
        part = shown;
        return t;
      }
    }
  }
  return wholeTexture(s);
}

Uint32 SdlRenderer::opaqueFormat() {
  if (opaqueFormat_ == SDL_PIXELFORMAT_UNKNOWN) {
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    Uint32 f = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if (SDL_ISPIXELFORMAT_ALPHA(f) || SDL_BYTESPERPIXEL(f) != 4) f = SDL_PIXELFORMAT_RGB888;
    opaqueFormat_ = f;
  }
  return opaqueFormat_;
}

TexturePtr SdlRenderer::opaqueTexture(const void* argb, int w, int h, int pitch) {
  const Uint32 format = opaqueFormat();
  // On a software window streaming is the same memory, with its pixels open to blendInto().
  TexturePtr t(SDL_CreateTexture(renderer_, format,
                                 keeps_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h));
  if (!t) return t;
  int ok;
  if (format == SDL_PIXELFORMAT_RGB888) {  // the same bytes, the alpha byte unused
    ok = SDL_UpdateTexture(t.get(), nullptr, argb, pitch);
  } else {
    std::vector<Uint32> converted(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    ok = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, argb, pitch, format, converted.data(), w * 4);
    if (ok == 0) ok = SDL_UpdateTexture(t.get(), nullptr, converted.data(), w * 4);
  }
  if (ok != 0) t.reset();
  if (t) SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
  return t;
}

}  // namespace platform
