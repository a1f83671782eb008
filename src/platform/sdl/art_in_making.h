#pragma once

// Pictures begun on threads of their own before they are drawn, each held until it is made into
// its texture. Apart from the renderer, so that a window's first pictures can be begun before
// the renderer, and the video system it needs, exist (early_start.h).

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/sdl_ptrs.h"
#include "platform/sdl/svg_raster.h"
#include "platform/sdl/texture_cache.h"
#include "runtime/assets.h"

namespace platform {

// The art's SVG text, read whenever a picture is made rather than kept: that is once per size,
// and the text of all the art would stay resident for nothing in between.
std::optional<std::string> artSource(const rt::AssetLibrary& assets, const std::string& name);

class ArtInMaking {
 public:
  // A picture in the making: a small one whole, a big one its first bands. Its text is declared
  // first, so that it outlives the rasters reading it.
  struct Coming {
    std::string svg;
    std::future<SurfacePtr> whole;
    std::unique_ptr<SvgBands> bands;
    bool ahead = false;  // begun between frames, for a frame to come
  };

  explicit ArtInMaking(const rt::AssetLibrary& assets) : assets_(&assets) {}

  // Whether a big picture's opaque bands are dithered to 16 bits on their threads, as a
  // software window holds them (SvgBands); until told, they are.
  void setDither(bool dither) { dither_ = dither; }

  // Begins rasterising the art at w x h; true when it is in the making (begun now or before).
  // False where it is not: no threads, enough in the making (`bigAtOnce` big pictures, each its
  // first bands), or art that cannot be begun (it is left to be made when drawn, which says
  // what is wrong with it).
  bool begin(const std::string& name, int w, int h, bool trim, std::size_t bigAtOnce = 1, bool ahead = false);
  // The one in the making for `key`, taken out; a mesh's whole picture serves one trimmed, as
  // it would made (`key` then says untrimmed). Null when there is none.
  std::unique_ptr<Coming> take(ImageKey& key);
  bool empty() const { return coming_.empty(); }
  // Whether the one in the making at w x h was begun between frames.
  bool beganAhead(const std::string& name, int w, int h, bool trim) const {
    const auto it = coming_.find(std::make_tuple(name, w, h, trim));
    return it != coming_.end() && it->second->ahead;
  }
  const ImageKey& first() const { return coming_.begin()->first; }
  // How many were begun, for the renderer's count of rasterisations.
  std::uint64_t begun() const { return begun_; }
  // All dropped, once their threads are done.
  void clear() { coming_.clear(); }

 private:
  const rt::AssetLibrary* assets_;
  std::map<ImageKey, std::unique_ptr<Coming>> coming_;
  std::uint64_t begun_ = 0;
  bool dither_ = true;
};

}  // namespace platform
