#include "platform/sdl/svg_raster.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/sdl/dither.h"
#include "platform/sdl/pixels.h"

namespace platform {

namespace {

// A big picture is rasterised in bands (they are all it costs beyond its own picture while it
// is made) of at most this many pixels, all the bands in the making together, and none over
// half a megabyte; otherwise in as few as there are threads for: each band parses the art
// again, which for a window's background costs as much as rasterising a hundred thousand of
// its pixels. One thread (a page without workers) has one band in the making at a time, of
// half a megabyte.
constexpr std::uint64_t kMaxBandsPixels = 256 * 1024;
constexpr std::uint64_t kMaxBandPixels = 128 * 1024;

}  // namespace

int rasterThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;  // a page without workers rasterises on its one thread
#else
  // Leaves a core to the rest of the system; four bands in flight at most, each a band's memory.
  return std::clamp(SDL_GetCPUCount() - 1, 1, 4);
#endif
}

namespace {

// The loader fits the art inside the size given (0: any), keeping its own proportions.
SurfacePtr load(const std::string& svg, int w, int h) {
  RWopsPtr rw(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())));
  return SurfacePtr(rw ? IMG_LoadSizedSVG_RW(rw.get(), w, h) : nullptr);
}

}  // namespace

SurfacePtr rasteriseSvg(const std::string& svg, int w, int h) {
  // Fitting inside w x h would leave one axis short (and blurred when stretched) whenever the
  // art is drawn at other proportions than its own. So ask for the axis that makes the raster
  // cover w x h (read from the art's own size; else try one, then the other): it is then only
  // ever shrunk.
  const double aspect = svgAspect(svg);
  const bool byHeight = aspect > 0 && w / aspect < h;
  SurfacePtr surface = byHeight ? load(svg, 0, h) : load(svg, w, 0);
  if (surface && (surface->w < w || surface->h < h)) {
    surface.reset();  // one raster at a time: a screen's is a megabyte
    surface = byHeight ? load(svg, w, 0) : load(svg, 0, h);
  }
  // Then shrunk once to exactly w x h: drawn at its own size, a picture is copied rather than
  // stretched, which is far cheaper on a software renderer.
  if (surface && (surface->w != w || surface->h != h)) {
    SurfacePtr exact(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface->format->format));
    if (exact && SDL_SoftStretchLinear(surface.get(), nullptr, exact.get(), nullptr) == 0)
      surface = std::move(exact);
  }
  return surface;
}

int bandRows(int w, int h, int threads) {
  // A band's raster is all the memory a picture costs beyond its own while it is made: a
  // screen's whole raster and its copy would be two more of a screen's pictures at once.
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(std::max(w, 1)) * static_cast<std::uint64_t>(std::max(h, 1));
  const std::uint64_t most =
      std::min(kMaxBandPixels, kMaxBandsPixels / static_cast<std::uint64_t>(std::max(threads, 1)));
  const std::uint64_t bands =
      std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(threads, 1)), (pixels + most - 1) / most);
  const auto rows = static_cast<std::uint64_t>((static_cast<std::uint64_t>(h) + bands - 1) / bands);
  // Rows of equal height, but none over the bound where a row is within it.
  const std::uint64_t fit = most / static_cast<std::uint64_t>(std::max(w, 1));
  return std::max(1, static_cast<int>(rows * static_cast<std::uint64_t>(std::max(w, 1)) > most ? fit : rows));
}

SvgBands::SvgBands(const std::string& svg, const SvgRoot& root, int w, int h, bool dither)
    : svg_(svg),
      root_(root),
      w_(w),
      h_(h),
      together_(rasterThreads()),
      rows_(bandRows(w, h, together_)),
      dither_(dither) {}

SvgBands::Band SvgBands::raster(int r0, int n, bool dither) const {
  Band b;
  {
    const std::string band = svgBand(svg_, root_, w_, h_, r0, n);
    RWopsPtr rw(SDL_RWFromConstMem(band.data(), static_cast<int>(band.size())));
    b.raster.reset(rw ? IMG_LoadSizedSVG_RW(rw.get(), w_, 0) : nullptr);
  }
  SDL_Surface* s = b.raster.get();
  if (!s || s->w < w_ || s->h < n || s->format->format != SDL_PIXELFORMAT_ABGR8888) {
    b.raster.reset();
    return b;
  }
  b.opaque = opaqueRows(s->pixels, s->pitch, w_, n, s->format->Amask);
  b.clear = !b.opaque && shownPart(s->pixels, s->pitch, w_, n, s->format->Amask).w == 0;
  swapRedBlue(s->pixels, s->pitch, s->w, s->h);  // the loader's R, G, B, A bytes the other way round
  if (b.opaque && dither) {
    b.rgb565.resize(static_cast<std::size_t>(w_) * static_cast<std::size_t>(n));
    ditherTo565(static_cast<const std::uint8_t*>(s->pixels), s->pitch, w_, n, r0, b.rgb565.data());
    b.raster.reset();  // a band in waiting holds half the memory
  }
  return b;
}

SvgBands::Band SvgBands::band(int r0) {
  if (together_ <= 1) return raster(r0, std::min(rows_, h_ - r0), dither_);
  // A screen's picture is made as the screen comes in, inside one frame: its bands are
  // rasterised side by side, so that the frame is late by as little as can be. As many bands
  // in the making as there are threads for them, one more as each is taken.
  if (coming_.empty()) asked_ = r0;
  launch();
  Band b = coming_.front().get();
  coming_.pop_front();
  return b;
}

void SvgBands::start() {
  if (together_ <= 1 || !coming_.empty()) return;
  asked_ = 0;
  launch();
}

bool SvgBands::ready(int r0) {
  if (together_ <= 1) return false;
  if (coming_.empty()) asked_ = r0;
  launch();
  return !coming_.empty() && coming_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void SvgBands::launch() {
  for (; static_cast<int>(coming_.size()) < together_ && asked_ < h_; asked_ += rows_)
    coming_.push_back(std::async(std::launch::async, &SvgBands::raster, this, asked_,
                                 std::min(rows_, h_ - asked_), dither_));
}

}  // namespace platform
