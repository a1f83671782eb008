#include "platform/sdl/renderer.h"

// The frame (clears, clips, partial frames, presenting, what the caches drop) and the drawing
// calls. How art becomes textures is renderer_art.cpp, how layers are made renderer_layers.cpp.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sdl/blend.h"
#include "platform/sdl/mesh_raster.h"
#include "platform/sdl/pixels.h"

namespace platform {

namespace {

// Past this a texture is stretched rather than made bigger: a huge tweened scale must not
// ask for gigabytes.
constexpr int kMaxTexturePixels = 4096;
// Text fields keep a 2 px gutter between their box and their text.
constexpr double kGutter = 2;

}  // namespace

std::uint8_t SdlRenderer::alphaByte(double alpha) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

void SdlRenderer::tuneAllocator() {
#if defined(__GLIBC__)
  // Pictures come and go by the megabyte (a layer made again, a raster and its copy): have the
  // allocator map each one on its own and give it back when freed, rather than let the peak
  // stay resident for good.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Pictures are rasterised on a dozen threads at once as a screen comes in. Each would keep an
  // allocator arena of its own, with what it last freed resident: a megabyte at 800 x 500.
  // Two arenas cost a millisecond of the title's first frame.
  mallopt(M_ARENA_MAX, 2);
#endif
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const rt::AssetLibrary& assets, Drawing drawing,
                         ArtInMaking* early)
    : renderer_(renderer),
      assets_(assets),
      afresh_(drawing == Drawing::Afresh),
      text_(assets),
      // What a layer holds: colours already multiplied by their alpha, as drawing into a
      // transparent picture leaves them.
      premultiplied_(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD)),
      coming_(assets) {
  SdlLibraries::ensure();
  tuneAllocator();
  if (early) {
    coming_ = std::move(*early);
    early->clear();
  }
  SDL_RendererInfo info{};
  keeps_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
           SDL_RenderGetWindow(renderer_) != nullptr;
  coming_.setDither(keeps_);
  SDL_AddEventWatch(&SdlRenderer::watch, this);
}

SdlRenderer::~SdlRenderer() {
  SDL_DelEventWatch(&SdlRenderer::watch, this);
}

int SdlRenderer::watch(void* self, SDL_Event* e) {
  auto* r = static_cast<SdlRenderer*>(self);
  // A resize or an expose may give the window new pixels; a lost device takes the layers.
  if (e->type == SDL_WINDOWEVENT || e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
    r->lost_ = true;
  if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) r->targetsLost_ = true;
  return 0;
}

SDL_FRect SdlRenderer::toPixels(const rt::Rect& r) const {
  return {static_cast<float>(r.x * sx_ - ox_), static_cast<float>(r.y * sy_ - oy_),
          static_cast<float>(r.w * sx_), static_cast<float>(r.h * sy_)};
}

void SdlRenderer::setScale(double sx, double sy) {
  sx = sx > 0 ? sx : 1;
  sy = sy > 0 ? sy : 1;
  if (sx == sx_ && sy == sy_) return;
  sx_ = sx;
  sy_ = sy;
  // Pictures made ahead for the size left and never shown (the next screen's, made while the
  // window opened) go before this size's own are made: a window stretched at once would hold
  // both. What was shown stays a few frames, for a size left and come back to at once.
  flushBlends();
  const bool old = images_.dropWhere([&](const auto&, const CachedTexture& c) {
    return !c.drawn && c.pixels() >= kBigPixels && (c.sx != sx || c.sy != sy);
  });
  freedBig_ = old || freedBig_;
  if (aside_ && (aside_->sx != sx || aside_->sy != sy)) aside_.reset();
}

int SdlRenderer::pixelSize(double designLength, double scale) {
  double px = std::abs(designLength * scale);
  // 1e-6 absorbs rounding noise such as 100.00000000001 from a scale of 1.5 * (200 / 3).
  int n = static_cast<int>(std::ceil(px - 1e-6));
  return std::clamp(n, 1, kMaxTexturePixels);
}

void SdlRenderer::clear(rt::Color color) {
  clearOwed_ = true;
  frameCleared_ = true;
  clearColor_ = color;
}

void SdlRenderer::flushClear() {
  if (!clearOwed_) return;
  flushBlends();
  clearOwed_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
  if (clipped_) {
    SDL_RenderSetClipRect(renderer_, &clip_);
    SDL_RenderFillRect(renderer_, &clip_);  // a clear would ignore the clip
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
  }
  if (callClipped_) restoreClip();
}

void SdlRenderer::restoreClip() {
  SDL_RenderSetClipRect(renderer_, callClipped_ ? &callClip_ : clipped_ ? &clip_ : nullptr);
}

bool SdlRenderer::clipCall(const rt::Rect* within) {
  callClipped_ = within != nullptr;
  callHidden_ = false;
  if (within) {
    // Rounded to the nearest pixel edge on every side, so pieces that meet share it exactly.
    auto edge = [](double v) { return static_cast<int>(std::lround(v)); };
    const int x0 = edge(within->x * sx_ - ox_), y0 = edge(within->y * sy_ - oy_);
    const int x1 = edge(within->right() * sx_ - ox_), y1 = edge(within->bottom() * sy_ - oy_);
    callClip_ = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (clipped_ && !SDL_IntersectRect(&callClip_, &clip_, &callClip_)) callClip_ = {0, 0, 0, 0};
    callHidden_ = callClip_.w <= 0 || callClip_.h <= 0;
  }
  restoreClip();
  return true;
}

bool SdlRenderer::keepImage(const std::string& name, const rt::Rect& dest) {
  // A picture left on the window by a frame drawn in parts is still shown: a big one would
  // otherwise be dropped after a few such frames, and made again (a screen's background: a
  // stall of tens of milliseconds) as soon as a part touches it.
  // The one drawImage() would draw, looked up as it would (a few hundred a frame).
  const bool held = madeImage(name, pixelSize(dest.w, sx_), pixelSize(dest.h, sy_), true) != nullptr;
  return held || dest.w <= 0 || dest.h <= 0;  // no picture is made for a destination of no size
}

bool SdlRenderer::showsLastFrame() const {
  int w = 0, h = 0;
  return !lost_ && shownFrames_ > 0 && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == shownW_ &&
         h == shownH_ && sx_ == shownSx_ && sy_ == shownSy_;
}

bool SdlRenderer::keepsPicture() const {
  return keeps_ && !afresh_ && showsLastFrame();
}

rt::Rect SdlRenderer::clipTo(const rt::Rect* area) {
  flushBlends();  // what waits was clipped to the part before
  // The frame's clear is owed by each part in turn, never by the whole output.
  if (clipped_) flushClear();
  clipped_ = area != nullptr;
  partialFrame_ = true;
  if (!area) clearOwed_ = false;  // the end of a partial frame, perhaps of one with no parts at all
  rt::Rect reach;
  if (area) {
    // A pixel's margin: whatever touches the part is drawn again whole.
    SDL_Rect px = layerPixels({area->x - 1 / sx_, area->y - 1 / sy_, area->w + 2 / sx_, area->h + 2 / sy_});
    clip_ = px;
    if (px.w > 0 && px.h > 0) parts_.push_back(px);
    clearOwed_ = frameCleared_;
    // Drawing lands on whole pixels, up to one to the left of or above where it stands, so
    // anything within a pixel of the clip may draw into it.
    reach = {(px.x - 1) / sx_, (px.y - 1) / sy_, (px.w + 2) / sx_, (px.h + 2) / sy_};
  }
  restoreClip();
  return reach;
}

std::uint64_t SdlRenderer::presentPixels() const {
  if (afresh_) return 0;
  std::uint64_t pixels = 0;
  if (partialFrame_ && keeps_) {
    for (const SDL_Rect& r : parts_)
      pixels += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
    return pixels;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return static_cast<std::uint64_t>(std::max(w, 0)) * static_cast<std::uint64_t>(std::max(h, 0));
}

void SdlRenderer::present() {
  flushBlends();
  if (drawingLayer_ >= 0) endLayer();
  flushClear();
  frameCleared_ = false;
  const Uint64 sending = SDL_GetPerformanceCounter();
  if (afresh_) {
    SDL_RenderFlush(renderer_);
  } else if (partialFrame_ && keeps_) {
    // Only the parts drawn go out to the display: copying the whole window each frame costs
    // the display server milliseconds at large sizes, and its time varies from frame to frame.
    SDL_RenderFlush(renderer_);
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    if (SDL_UpdateWindowSurfaceRects(window, parts_.data(), static_cast<int>(parts_.size())) != 0)
      SDL_RenderPresent(renderer_);  // the window's surface is not the one drawn into: all of it
  } else {
    SDL_RenderPresent(renderer_);
  }
  lastPresentMs_ = static_cast<double>(SDL_GetPerformanceCounter() - sending) * 1000.0 /
                   static_cast<double>(SDL_GetPerformanceFrequency());
  parts_.clear();
  // What was begun for this frame (or after the last, comingImage) and not drawn in it
  // (outside the parts drawn) is made now: nothing stays in the making past a frame.
  while (!coming_.empty()) {
    const ImageKey key = coming_.first();
    image(std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key));
  }
  // Events arrive only between frames, so a whole frame shown repairs any loss before it.
  if (!partialFrame_) lost_ = false;
  partialFrame_ = false;
  if (shownFrames_ > 0 && (sx_ != shownSx_ || sy_ != shownSy_)) rescaledAt_ = frame_;
  if (rescaledAt_ && frame_ >= *rescaledAt_ + kMaxIdleBigFrames) dropOtherScales();
  ++shownFrames_;
  SDL_GetRendererOutputSize(renderer_, &shownW_, &shownH_);
  shownSx_ = sx_;
  shownSy_ = sy_;
  const std::uint64_t big = bigPixelsIn(shownW_, shownH_);
  if (images_.evict(frame_, kMaxIdleFrames, big)) freedBig_ = true;
  if (texts_.evict(frame_, kMaxIdleTextFrames, big)) freedBig_ = true;
  if (layers_.dropIdle(frame_, kMaxIdleBigFrames)) freedBig_ = true;
#if defined(__GLIBC__)
  // What the allocator keeps of freed pictures between live blocks goes back to the system.
  if (freedBig_) malloc_trim(0);
#endif
  freedBig_ = false;
  faded_ = fades_;
  fades_ = false;
  ++frame_;
}

void SdlRenderer::dropOtherScales() {
  // The window took a new size a while ago: what was made for the old one and not asked for
  // since (a screen's small art, texts, pictures kept ready) is of no more use, and would
  // otherwise stay for hundreds of frames beside the same pictures made again. A size left
  // and come back to at once (full screen and back) keeps its pictures.
  auto old = [&](const auto&, const CachedTexture& c) { return c.sx != sx_ || c.sy != sy_; };
  freedBig_ = images_.dropWhere(old) || freedBig_;
  freedBig_ = texts_.dropWhere(old) || freedBig_;
  rescaledAt_.reset();
}

void SdlRenderer::settle() {
  flushBlends();
  if (rescaledAt_) dropOtherScales();
  // Frames are counted only while something changes: a screen's picture left out of the last
  // frames before a still screen (the one faded away) would otherwise be held until the next
  // change, and then beside that change's own new pictures.
  bool freed = images_.dropBigUnusedBefore(frame_, bigPixelsIn(shownW_, shownH_)) || freedBig_;
  freed = layers_.dropIdle(frame_, 1) || freed;
  freedBig_ = false;
#if defined(__GLIBC__)
  if (freed) malloc_trim(0);
#endif
}

void SdlRenderer::prepareImage(const std::string& name, const rt::Rect& dest) {
  // Made at the size drawImage will ask for, and counted as used in the frame to come.
  if (dest.w <= 0 || dest.h <= 0) return;
  image(name, pixelSize(dest.w, sx_), pixelSize(dest.h, sy_));
}

void SdlRenderer::drawImage(const std::string& name, const rt::Rect& dest, double alpha) {
  if (alpha <= 0 || dest.w == 0 || dest.h == 0 || callHidden_) return;
  CachedTexture* c = image(name, pixelSize(dest.w, sx_), pixelSize(dest.h, sy_));
  if (!c->texture) return;
  const std::uint8_t a = alphaByte(alpha);
  fades_ = fades_ || (a < 255 && bigPicture(c->w, c->h));
  SDL_SetTextureAlphaMod(c->texture.get(), a);
  // Blending an opaque picture at full alpha changes nothing but the cost.
  const bool copy = c->opaque && a == 255;
  SDL_SetTextureBlendMode(c->texture.get(), copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // At the raster's own size (the destination rounded up to whole pixels), so it is copied 1:1;
  // a raster capped in size is still stretched over all of its destination.
  // Rounded up, it may not reach past the last pixel the destination touches (what a layer or a
  // partial frame takes in ends there): it is moved back by as much instead.
  SDL_FRect r = toPixels(dest);
  auto fit = [](float& at, float& size, int raster) {
    if (std::abs(size - static_cast<float>(raster)) >= 1) return;
    const float last = std::ceil(at + size - 1e-3f);
    size = static_cast<float>(raster);
    at = std::min(at, last - size);
  };
  fit(r.x, r.w, c->w);
  fit(r.y, r.h, c->h);
  if (copy && drawingLayer_ < 0 && r.x <= 0 && r.y <= 0) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (r.x + r.w >= static_cast<float>(outW) && r.y + r.h >= static_cast<float>(outH)) clearOwed_ = false;
  }
  if (c->part.w > 0) r = c->partOf(r);
  flushClear();
  if (blendInto(*c, r, a)) return;
  flushBlends();
  SDL_RenderCopyF(renderer_, c->texture.get(), nullptr, &r);
}

void SdlRenderer::blendRows(const Blend& b, SDL_Surface* out, int from, int to) {
  for (int y = from; y < to; ++y) {
    const int ty = b.part.y - b.dest.y + y;
    const std::uint8_t* row = b.pixels + static_cast<std::ptrdiff_t>(ty) * b.pitch;
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 static_cast<std::ptrdiff_t>(b.part.y + y) * out->pitch);
    int x0 = b.part.x - b.dest.x, x1 = x0 + b.part.w;  // in the texture's row
    if (b.spans) {
      x0 = std::max(x0, static_cast<int>(b.spans[2 * static_cast<std::size_t>(ty)]));
      x1 = std::min(x1, static_cast<int>(b.spans[2 * static_cast<std::size_t>(ty) + 1]));
      if (x0 >= x1) continue;
    }
    dst += b.dest.x + x0;
    if (b.format == SDL_PIXELFORMAT_RGB565)
      blendRow565(reinterpret_cast<const std::uint16_t*>(row) + x0, dst, x1 - x0, b.alpha);
    else if (b.format == SDL_PIXELFORMAT_RGB888)
      blendRow888(reinterpret_cast<const std::uint32_t*>(row) + x0, dst, x1 - x0, b.alpha);
    else
      blendRowArgb(reinterpret_cast<const std::uint32_t*>(row) + x0, dst, x1 - x0, b.alpha);
  }
}

void SdlRenderer::flushBlends() {
  if (blends_.empty()) return;
  SDL_Surface* out = blendsOut_;
  if (!SDL_MUSTLOCK(out) || SDL_LockSurface(out) == 0) {
    if (blendPixelsQueued_ >= kSplitPixels) {
      // Shared out by the window's rows they cover: a part does each one's rows within it in
      // the order they were drawn, so one drawn over another lands over it, a few rows at a
      // time while those rows of the window are in the cache (a fade's two screens and board
      // at 2560 x 1440 had been a pass over the whole window's memory each).
      const SDL_Rect area = blendsArea_;
      auto work = [&](int from, int to) {
        for (int band = from; band < to; band += kBlendBandRows) {
          const int bandEnd = std::min(to, band + kBlendBandRows);
          for (const Blend& b : blends_) {
            const int first = std::max(0, area.y + band - b.part.y),
                      last = std::min(b.part.h, area.y + bandEnd - b.part.y);
            if (first < last) blendRows(b, out, first, last);
          }
        }
      };
      rows_.run(area.h, work);
    } else {
      for (const Blend& b : blends_) blendRows(b, out, 0, b.part.h);
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  }
  for (const Blend& b : blends_) SDL_UnlockTexture(b.texture);
  blends_.clear();
  blendsOut_ = nullptr;
  blendsArea_ = {0, 0, 0, 0};
  blendPixelsQueued_ = 0;
}

SDL_Surface* SdlRenderer::windowPixels(SDL_Rect& within) {
  within = {0, 0, 0, 0};
  if (!keeps_ || drawingLayer_ >= 0 || SDL_GetRenderTarget(renderer_) != nullptr) return nullptr;
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  int outW = 0, outH = 0;
  SDL_RenderFlush(renderer_);  // what is queued lands first
  SDL_Surface* out = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!out || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || out->w != outW || out->h != outH ||
      (out->format->format != SDL_PIXELFORMAT_RGB888 && out->format->format != SDL_PIXELFORMAT_ARGB8888))
    return nullptr;
  within = {0, 0, outW, outH};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&within, &clip, &within)) within = {0, 0, 0, 0};
  }
  return out;
}

bool SdlRenderer::blendInto(CachedTexture& c, const SDL_FRect& r, std::uint8_t a) {
  // SDL blends a 16-bit picture at an alpha through its generic path, a dozen nanoseconds a
  // pixel (a screen fading in over another at 2560 x 1440 took 50 ms a frame), and copies one
  // through a table; a translucent one takes 4 ns a pixel, and 6 at an alpha (a fade's tiles
  // and figures). Drawn 1:1 into a software window's own pixels, all are done here.
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (!keeps_ || SDL_QueryTexture(c.texture.get(), &format, &access, &tw, &th) != 0 ||
      (c.opaque ? format != SDL_PIXELFORMAT_RGB565 && format != SDL_PIXELFORMAT_RGB888
                : format != SDL_PIXELFORMAT_ARGB8888) ||
      access != SDL_TEXTUREACCESS_STREAMING || static_cast<int>(r.w) != tw || static_cast<int>(r.h) != th)
    return false;
  SDL_Rect within;
  SDL_Surface* out = windowPixels(within);
  if (!out) return false;
  // Where SDL would put it: its corner cut to whole pixels, within the clip and the output.
  SDL_Rect dest{static_cast<int>(r.x), static_cast<int>(r.y), tw, th};
  SDL_Rect part;
  if (!SDL_IntersectRect(&dest, &within, &part)) return true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(c.texture.get(), nullptr, &pixels, &pitch) != 0) return false;
  const bool spanned = format == SDL_PIXELFORMAT_ARGB8888 && tw <= 0xffff;
  if (spanned && c.spans.size() != 2 * static_cast<std::size_t>(th))
    shownSpans(pixels, pitch, tw, th, 0xff000000u, c.spans);
  const Blend b{c.texture.get(),
                static_cast<const std::uint8_t*>(pixels),
                pitch,
                format,
                spanned ? c.spans.data() : nullptr,
                dest,
                part,
                a};
  const std::int64_t size = static_cast<std::int64_t>(part.w) * part.h;
  // Each picture waits with the others drawn since, to be done with them: a fading board's
  // hundred and forty tiles share the threads as one big picture would, and so do the ground's
  // beneath them, each a pixel over the next (done one at a time on this thread, they had been
  // 16 ms of the fade's first frame at 2560 x 1440). A screen's whole picture waits too, so
  // that the window's rows are read and written once for all the screens over them.
  if (blendsOut_ && blendsOut_ != out) flushBlends();
  if (blends_.empty()) {
    blendsArea_ = part;
  } else {
    SDL_UnionRect(&blendsArea_, &part, &blendsArea_);
  }
  blendsOut_ = out;
  blendPixelsQueued_ += size;
  blends_.push_back(b);
  return true;
}

void SdlRenderer::fillRect(const rt::Rect& dest, rt::Color color, double alpha) {
  std::uint8_t a = alphaByte(alpha * color.a / 255.0);
  if (a == 0 || dest.w <= 0 || dest.h <= 0 || callHidden_) return;
  flushBlends();
  flushClear();
  SDL_FRect r = toPixels(dest);
  if (a < 255 && fillInto(r, color, a)) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, a);
  SDL_RenderFillRectF(renderer_, &r);
}

bool SdlRenderer::fillInto(const SDL_FRect& r, rt::Color color, std::uint8_t a) {
  // SDL blends a fill one pixel at a time on one thread: a veil over a 2560 x 1440 window is
  // 8 to 10 ms of a frame. A big one is shared out by rows into the window's pixels instead.
  // Small ones stay SDL's, and so does an opaque one (a plain copy).
  if (static_cast<std::int64_t>(r.w) * static_cast<std::int64_t>(r.h) < kSplitPixels) return false;
  SDL_Rect within;
  SDL_Surface* out = windowPixels(within);
  if (!out) return false;
  // Whole pixels as SDL's software renderer takes them: its corner and size cut.
  const SDL_Rect dest{static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1),
                      std::max(static_cast<int>(r.h), 1)};
  SDL_Rect part;
  if (!SDL_IntersectRect(&dest, &within, &part)) return true;
  if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
  const std::uint32_t rgb =
      static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
  auto rows = [&](int from, int to) {
    for (int y = part.y + from; y < part.y + to; ++y)
      fillRow(rgb,
              reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                               static_cast<std::ptrdiff_t>(y) * out->pitch) +
                  part.x,
              part.w, a);
  };
  rows_.run(part.h, rows);
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  return true;
}

std::uint64_t SdlRenderer::imageTexturePixels() const {
  std::uint64_t pixels = 0;
  images_.forEach([&](const CachedTexture& c) {
    int w = 0, h = 0;
    if (c.texture && SDL_QueryTexture(c.texture.get(), nullptr, nullptr, &w, &h) == 0)
      pixels += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  });
  return pixels;
}

bool SdlRenderer::imageOpaque(const std::string& name, const rt::Rect& dest) {
  // Only on whole pixels does it cover every pixel of what lies beneath within `dest`.
  const SDL_FRect r = toPixels(dest);
  auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
  if (!whole(r.x) || !whole(r.y) || !whole(r.x + r.w) || !whole(r.y + r.h)) return false;
  const int w = pixelSize(dest.w, sx_), h = pixelSize(dest.h, sy_);
  const CachedTexture* c = madeImage(name, w, h, true);
  // A small picture not made yet is begun beside the frame's others: it hides nothing this
  // frame. One begun before the frame (comingImage) is taken, as drawing it would.
  if (!c && !bigPicture(w, h) && !coming_.beganAhead(name, w, h, true) && begin(name, w, h, true))
    return false;
  if (!c) c = image(name, w, h);
  return c->texture && c->opaque && c->w == static_cast<int>(std::round(r.w)) &&
         c->h == static_cast<int>(std::round(r.h));
}

void SdlRenderer::comingImage(const std::string& name, const rt::Rect& dest) {
  if (dest.w <= 0 || dest.h <= 0) return;
  const int w = pixelSize(dest.w, sx_), h = pixelSize(dest.h, sy_);
  // A big one is made aside or when drawn, once what the screens before drew has gone; begun
  // now, both would be held at once.
  if (!bigPicture(w, h) && !madeImage(name, w, h, true)) coming_.begin(name, w, h, true, 1, true);
}

bool SdlRenderer::likelyImage(const std::string& name, const rt::Rect& dest) {
  if (dest.w <= 0 || dest.h <= 0 || afresh_ || faded_) return false;
  const int w = pixelSize(dest.w, sx_), h = pixelSize(dest.h, sy_);
  // A blast's picture at 2560 x 1440 is made in bands, as any big one; a screen's is not. One
  // made in a fraction of a millisecond (a figure's pose at 800 x 500) would only add memory.
  const std::uint64_t big = bigPixelsIn(shownW_, shownH_);
  const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  if (pixels < kLikelyLeast || pixels >= big || madeImage(name, w, h, true) ||
      coming_.beganAhead(name, w, h, true) || images_.holdsBigUnusedBefore(frame_, big))
    return false;
  return coming_.begin(name, w, h, true, 1, true);
}

void SdlRenderer::comingMesh(const std::string& name, double pixelW, double pixelH) {
  const int w = pixelSize(pixelW, sx_), h = pixelSize(pixelH, sy_);
  if (!madeImage(name, w, h, false)) begin(name, w, h, false);
}

void SdlRenderer::drawMesh(const std::string& name, double pixelW, double pixelH,
                           const std::vector<rt::MeshVertex>& vertices, const std::vector<int>& indices,
                           double alpha) {
  std::uint8_t a = alphaByte(alpha);
  if (a == 0 || vertices.empty() || indices.size() < 3 || callHidden_) return;
  // Whole: the mesh's texture coordinates are over all of the art.
  CachedTexture* c = image(name, pixelSize(pixelW, sx_), pixelSize(pixelH, sy_), false);
  if (!c->texture) return;
  flushClear();
  flushBlends();
  std::vector<SDL_Vertex>& v = vertices_;
  v.clear();
  for (const auto& p : vertices)
    v.push_back({{static_cast<float>(p.x * sx_ - ox_), static_cast<float>(p.y * sy_ - oy_)},
                 {255, 255, 255, a},
                 {p.u, p.v}});
  // The vertex colour carries the alpha here; a mod left on the shared texture would apply twice.
  SDL_SetTextureAlphaMod(c->texture.get(), 255);
  SDL_SetTextureBlendMode(c->texture.get(), SDL_BLENDMODE_BLEND);
  std::size_t count = indices.size() - indices.size() % 3;
  if (meshInto(*c, indices.data(), static_cast<int>(count), a)) return;
  SDL_RenderGeometry(renderer_, c->texture.get(), v.data(), static_cast<int>(v.size()), indices.data(),
                     static_cast<int>(count));
}

bool SdlRenderer::meshInto(CachedTexture& c, const int* indices, int count, std::uint8_t a) {
  // SDL's software renderer draws a textured triangle a pixel at a time on one thread, through
  // a blend of its own: the title's panel as it turns took 10 to 20 ms of a frame at
  // 2560 x 1440. Drawn into a software window's own pixels, it is shared out by rows here.
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (!keeps_ || vertices_.empty() || SDL_QueryTexture(c.texture.get(), &format, &access, &tw, &th) != 0 ||
      (format != SDL_PIXELFORMAT_RGB565 && format != SDL_PIXELFORMAT_RGB888 &&
       format != SDL_PIXELFORMAT_ARGB8888) ||
      access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  const auto size = static_cast<int>(vertices_.size());
  if (std::any_of(indices, indices + count, [size](int i) { return i < 0 || i >= size; })) return false;
  float l = vertices_[0].position.x, r = l, t = vertices_[0].position.y, b = t;
  for (const SDL_Vertex& v : vertices_) {
    // Far off the window (a pose close to the viewer), a position is left to SDL: whole pixels
    // are counted in ints here.
    if (!(std::abs(v.position.x) < 1e6f && std::abs(v.position.y) < 1e6f)) return false;
    l = std::min(l, v.position.x), r = std::max(r, v.position.x);
    t = std::min(t, v.position.y), b = std::max(b, v.position.y);
  }
  SDL_Rect within;
  SDL_Surface* out = windowPixels(within);
  if (!out) return false;
  const SDL_Rect box{static_cast<int>(std::floor(l)), static_cast<int>(std::floor(t)),
                     static_cast<int>(std::ceil(r) - std::floor(l)) + 1,
                     static_cast<int>(std::ceil(b) - std::floor(t)) + 1};
  SDL_Rect part;
  if (!SDL_IntersectRect(&box, &within, &part)) return true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(c.texture.get(), nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) {
    SDL_UnlockTexture(c.texture.get());
    return false;
  }
  const MeshPicture picture{static_cast<const std::uint8_t*>(pixels), pitch, format, tw, th};
  auto rows = [&](int from, int to) {
    drawMeshRows(picture, vertices_.data(), indices, count, a, static_cast<std::uint32_t*>(out->pixels),
                 out->pitch, part, part.y + from, part.y + to);
  };
  if (static_cast<std::int64_t>(part.w) * part.h >= kSplitPixels)
    rows_.run(part.h, rows);
  else
    rows(0, part.h);
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  SDL_UnlockTexture(c.texture.get());
  return true;
}

void SdlRenderer::drawText(const rt::TextDraw& d) {
  if (d.text == nullptr || d.format == nullptr || d.alpha <= 0 || callHidden_) return;
  flushClear();
  flushBlends();
  const rt::TextFormat& fmt = *d.format;
  const rt::Rect& box = d.box;
  if (d.background) fillRect(box, d.backgroundColor, d.alpha);

  // Texture pixels per local text unit: the font is rasterised for the vertical scale, and the
  // texture is stretched horizontally when the stage or the field is scaled unevenly.
  double kx = std::abs(d.scaleX) * sx_, ky = std::abs(d.scaleY) * sy_;
  int fontPixels = static_cast<int>(std::lround(fmt.size * ky));
  if (!d.text->empty() && fontPixels >= 1 && fontPixels <= 2000 && kx > 0) {
    double localW = std::abs(d.scaleX) > 0 ? (box.w - d.indent) / std::abs(d.scaleX) : 0;
    int wrapPixels = d.wordWrap ? std::max(1, static_cast<int>((localW - 2 * kGutter) * ky)) : 0;
    const int stretch = static_cast<int>(std::lround(1024 * kx / ky));
    const TextKeyView key{*d.text,     fmt.bold,    fmt.underline, fmt.center, fmt.color.r,
                          fmt.color.g, fmt.color.b, fontPixels,    wrapPixels, stretch};
    CachedTexture* found = texts_.find(key);
    if (!found) {
      CachedTexture made;
      ++textLoads_;
      if (SurfacePtr s = text_.render(*d.text, key)) {
        made.texture = shownTexture(s.get(), made.part);  // a wrapped line is as wide as its box
        made.w = s->w;
        made.h = s->h;
      }
      if (made.texture) {
        SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(made.texture.get(), SDL_ScaleModeLinear);
      }
      found = &texts_.add(ownedKey(key), std::move(made));
    }
    CachedTexture& c = *found;
    c.lastUsed = frame_;
    c.sx = sx_;
    c.sy = sy_;
    if (c.texture) {
      SDL_SetTextureAlphaMod(c.texture.get(), alphaByte(d.alpha * fmt.color.a / 255.0));
      double boxX = box.x * sx_ - ox_, boxY = box.y * sy_ - oy_, boxW = box.w * sx_, boxH = box.h * sy_;
      const double indent = d.indent * sx_;
      double w = c.w, h = c.h;  // widened already where the stage is stretched
      double x = fmt.center ? boxX + indent + (boxW - indent - w) / 2 : boxX + indent + kGutter * kx;
      SDL_FRect dst{static_cast<float>(x), static_cast<float>(boxY + kGutter * ky), static_cast<float>(w),
                    static_cast<float>(h)};
      if (c.part.w > 0) dst = c.partOf(dst);
      // A text field shows only what lies inside its box.
      SDL_Rect clip{static_cast<int>(std::floor(boxX)), static_cast<int>(std::floor(boxY)),
                    static_cast<int>(std::ceil(boxX + boxW) - std::floor(boxX)),
                    static_cast<int>(std::ceil(boxY + boxH) - std::floor(boxY))};
      if (clip.w > 0 && clip.h > 0) {
        SDL_Rect shown = clip;
        const SDL_Rect* within = callClipped_ ? &callClip_ : clipped_ && drawingLayer_ < 0 ? &clip_ : nullptr;
        if (within && !SDL_IntersectRect(&clip, within, &shown)) shown = {0, 0, 0, 0};
        if (shown.w > 0 && shown.h > 0) {
          SDL_RenderSetClipRect(renderer_, &shown);
          SDL_RenderCopyF(renderer_, c.texture.get(), nullptr, &dst);
        }
        restoreClip();
      }
    }
  }

  if (d.border) {
    std::uint8_t a = alphaByte(d.alpha * d.borderColor.a / 255.0);
    if (a > 0) {
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, d.borderColor.r, d.borderColor.g, d.borderColor.b, a);
      SDL_FRect r = toPixels(box);
      SDL_RenderDrawRectF(renderer_, &r);
    }
  }
}

}  // namespace platform
