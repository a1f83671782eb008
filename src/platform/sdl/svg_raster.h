#pragma once

// SVG art rasterised by SDL_image: whole at an exact size, or a big picture a band of rows at a
// time. The loader's pixels are R, G, B, A bytes (SDL_PIXELFORMAT_ABGR8888).
//
// SDL_image keeps its rasteriser's own API to itself (only whole files go in), so a band is an
// SVG of its own, the art with its root's viewBox narrowed to the band's rows (svg_text.h),
// parsed afresh.

#include <cstdint>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "platform/sdl/sdl_ptrs.h"
#include "platform/sdl/svg_text.h"

namespace platform {

// The art at exactly w x h pixels, stretched to those proportions if they are not its own;
// null when the loader cannot make it.
SurfacePtr rasteriseSvg(const std::string& svg, int w, int h);

// How many rows each band of a w x h picture holds, made `threads` at a time: as few bands as
// there are threads for (each parses the art again), those in the making a megabyte at most
// together, and each half a megabyte at most. A screen's picture is made as it fades in over
// another, and the bands in the making, on top of both screens' pictures, are the program's
// peak of memory.
int bandRows(int w, int h, int threads);

// How many rasters are made at once: the bands of a big picture, or pictures side by side.
int rasterThreads();

// The bands of a w x h picture, in order from the top, rasterised a few ahead on threads of
// their own where there are cores for them. What a band's pixels need before they go into a
// texture is done on its thread too: made ARGB8888, looked at for alpha and, with `dither`,
// an opaque band dithered to 16 bits (dither.h), its raster then let go.
class SvgBands {
 public:
  struct Band {
    SurfacePtr raster;  // the loader's surface, its bytes ARGB8888's; null once dithered
    bool opaque = false;
    bool clear = false;                 // nothing in it shows
    std::vector<std::uint16_t> rgb565;  // an opaque band dithered, when asked for
    bool made() const { return raster || !rgb565.empty(); }
  };

  SvgBands(const std::string& svg, const SvgRoot& root, int w, int h, bool dither = false);
  ~SvgBands() { restart(); }
  SvgBands(const SvgBands&) = delete;
  SvgBands& operator=(const SvgBands&) = delete;

  int rows() const { return rows_; }
  // The band that begins at row `r0` (rows() of them, fewer at the bottom), each band asked
  // for after the one before it or first after restart().
  Band band(int r0);
  // The bands begun from now on are not dithered: their picture is held otherwise.
  void keepRasters() { dither_ = false; }
  // The bands in the making are dropped: the next one asked for may begin anywhere.
  void restart() { coming_.clear(); }
  // The first bands begin, ahead of the first band(0).
  void start();
  // Whether band(r0), asked for next, is made and would not wait: the bands from `r0` are
  // begun where none is in the making. Never, where bands are not made on threads.
  bool ready(int r0);

 private:
  Band raster(int r0, int n, bool dither) const;
  void launch();

  const std::string& svg_;
  const SvgRoot root_;
  const int w_, h_, together_, rows_;
  bool dither_;
  std::deque<std::future<Band>> coming_;
  int asked_ = 0;  // the first row of the band to be asked for next
};

}  // namespace platform
