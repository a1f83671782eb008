#pragma once

// Textures made once per size (art) or per look (text) and kept while they are drawn: what goes
// when, and how much may stay.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/sdl/sdl_ptrs.h"

namespace platform {

// A cache is trimmed when it holds more than this many entries or pixels; only textures not
// drawn in the frame just shown are dropped, the longest unused first.
inline constexpr std::size_t kMaxCachedEntries = 512;
inline constexpr std::uint64_t kMaxCachedPixels = 48ull << 20;
// Whatever has not been drawn for this many frames shown (a screen left behind) is dropped too.
inline constexpr std::uint64_t kMaxIdleFrames = 600;
// A text seldom comes back once it has changed (a countdown's last second): it goes sooner.
inline constexpr std::uint64_t kMaxIdleTextFrames = 120;
// A big picture (a screen's background, a layer) costs a megabyte or so: one left out of a few
// frames shown (a screen gone, or hidden beneath the one over it) is dropped at once, and made
// again if its screen comes back.
inline constexpr std::uint64_t kBigPixels = 32 * 1024;
inline constexpr std::uint64_t kMaxIdleBigFrames = 5;

inline bool bigPicture(int w, int h) {
  return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) >= kBigPixels;
}
// What counts as big for dropping in a window of w x h pixels: a sixteenth of it where that is
// more. In a big window a blast's pictures are as many pixels as a small window's background,
// but they come back with the next blast.
inline constexpr std::uint64_t kBigShareOfWindow = 16;
inline std::uint64_t bigPixelsIn(int w, int h) {
  const std::uint64_t window =
      static_cast<std::uint64_t>(std::max(w, 0)) * static_cast<std::uint64_t>(std::max(h, 0));
  return std::max(kBigPixels, window / kBigShareOfWindow);
}

struct CachedTexture {
  TexturePtr texture;  // null when the art could not be made: not retried every frame
  int w = 0, h = 0;
  bool opaque = false;    // no pixel lets anything through: drawn at full alpha it is copied
  bool drawn = false;     // asked for by a frame yet (a picture kept ready is made before any)
  double sx = 0, sy = 0;  // the output's scale it was last asked for at
  std::uint64_t lastUsed = 0;
  SDL_Rect part{0, 0, 0, 0};  // the part of the w x h raster (or text) the texture holds; empty: all
  // Where each of the texture's rows shows (pixels.h, shownSpans): found when it is first blended
  // into a software window, so the transparent pixels about a figure cost nothing.
  std::vector<std::uint16_t> spans;

  std::uint64_t pixels() const { return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h); }
  // Where the part the texture holds is drawn, of `whole`, where all of the raster would be.
  SDL_FRect partOf(const SDL_FRect& whole) const {
    const float kx = whole.w / static_cast<float>(w), ky = whole.h / static_cast<float>(h);
    return {whole.x + static_cast<float>(part.x) * kx, whole.y + static_cast<float>(part.y) * ky,
            static_cast<float>(part.w) * kx, static_cast<float>(part.h) * ky};
  }
};

// A map of keys to CachedTexture, ordered or hashed.
template <class Map>
class TextureCacheOf {
 public:
  using Key = typename Map::key_type;
  // Looked up by anything the map compares with a key; null when not there.
  template <class K>
  CachedTexture* find(const K& key) {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  CachedTexture& add(Key key, CachedTexture texture) {
    auto [it, added] = map_.emplace(std::move(key), std::move(texture));
    if (added) {
      pixels_ += it->second.pixels();
      if (it->second.pixels() >= kBigPixels) big_.push_back(&*it);
    }
    return it->second;
  }
  std::size_t size() const { return map_.size(); }
  template <class F>
  void forEach(F&& f) const {
    for (const auto& [key, c] : map_) f(c);
  }

  // After frame `frame` is shown: drops what has been idle for longer than `maxIdle` frames
  // (a picture of `big` pixels or more, kMaxIdleBigFrames), then the longest unused until the
  // cache is within its bounds. True when a big picture went.
  bool evict(std::uint64_t frame, std::uint64_t maxIdle, std::uint64_t big = kBigPixels) {
    auto idle = [&](const CachedTexture& c) {
      return frame - c.lastUsed > (c.pixels() >= big ? kMaxIdleBigFrames : maxIdle);
    };
    bool freedBig = false;
    // Each frame only the big pictures are looked at, a few: every entry (hundreds, each a
    // cache miss) cost a few percent of a busy frame. The rest, idle for hundreds of frames
    // before they go, are looked at every kScanEvery frames, or at once past the bounds.
    for (std::size_t i = big_.size(); i-- > 0;) {
      if (!idle(big_[i]->second)) continue;
      freedBig = freedBig || big_[i]->second.pixels() >= big;
      erase(map_.find(big_[i]->first));
    }
    if (frame % kScanEvery != 0 && map_.size() <= kMaxCachedEntries && pixels_ <= kMaxCachedPixels)
      return freedBig;
    for (auto it = map_.begin(); it != map_.end();) {
      if (idle(it->second)) {
        freedBig = freedBig || it->second.pixels() >= big;
        it = erase(it);
      } else {
        ++it;
      }
    }
    if (map_.size() <= kMaxCachedEntries && pixels_ <= kMaxCachedPixels) return freedBig;
    std::vector<typename Map::iterator> stale;
    for (auto it = map_.begin(); it != map_.end(); ++it)
      if (it->second.lastUsed < frame) stale.push_back(it);
    std::sort(stale.begin(), stale.end(),
              [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
    for (auto it : stale) {
      if (map_.size() <= kMaxCachedEntries && pixels_ <= kMaxCachedPixels) break;
      erase(it);
    }
    return freedBig;
  }

  // How often entries that are not big are looked at for idling.
  static constexpr std::uint64_t kScanEvery = 16;

  // Drops what `drawn` says the frame being drawn (`frame`) does not draw, where it was not
  // drawn in it yet (a picture of `big` pixels or more) or in the `idle` frames before it
  // (the rest); true when any went.
  template <class Drawn>
  bool dropNotIn(std::uint64_t frame, std::uint64_t idle, std::uint64_t big, Drawn&& drawn) {
    return dropWhere([&](const Key& key, const CachedTexture& c) {
      const bool left = c.pixels() >= big ? c.lastUsed < frame : c.lastUsed + idle < frame;
      return left && !drawn(key);
    });
  }

  // Drops every entry `f` (given its key and texture) picks; true when any went.
  template <class F>
  bool dropWhere(F&& f) {
    bool dropped = false;
    for (auto it = map_.begin(); it != map_.end();) {
      if (f(it->first, it->second)) {
        it = erase(it);
        dropped = true;
      } else {
        ++it;
      }
    }
    return dropped;
  }

  // Whether a picture of `big` pixels or more was not drawn (nor kept) in the frame before
  // `frame`: one left behind, that goes once the screen stands still or a few frames on.
  bool holdsBigUnusedBefore(std::uint64_t frame, std::uint64_t big) const {
    return std::any_of(big_.begin(), big_.end(), [&](const typename Map::value_type* e) {
      return e->second.pixels() >= big && e->second.lastUsed + 1 < frame;
    });
  }

  // Drops the big pictures not drawn in the frame before `frame`; true when any went.
  bool dropBigUnusedBefore(std::uint64_t frame, std::uint64_t big = kBigPixels) {
    bool dropped = false;
    for (std::size_t i = big_.size(); i-- > 0;) {
      const CachedTexture& c = big_[i]->second;
      if (c.pixels() < big || c.lastUsed + 1 >= frame) continue;
      erase(map_.find(big_[i]->first));
      dropped = true;
    }
    return dropped;
  }

 private:
  typename Map::iterator erase(typename Map::iterator it) {
    pixels_ -= it->second.pixels();
    if (auto b = std::find(big_.begin(), big_.end(), &*it); b != big_.end()) {
      *b = big_.back();
      big_.pop_back();
    }
    return map_.erase(it);
  }

  Map map_;
  std::uint64_t pixels_ = 0;                    // of all the entries
  std::vector<typename Map::value_type*> big_;  // the entries of kBigPixels or more
};

template <class Key, class Less = std::less<Key>>
using TextureCache = TextureCacheOf<std::map<Key, CachedTexture, Less>>;

// Art at a size: its name, its pixel size and whether it is trimmed to what it covers. Each
// frame looks every picture up a few times over, so the cache of them is hashed, and looked
// up by a view of the name rather than a copy.
using ImageKey = std::tuple<std::string, int, int, bool>;
struct ImageKeyView {
  std::string_view name;
  int w, h;
  bool trim;
};
struct ImageKeyHash {
  using is_transparent = void;
  std::size_t operator()(const ImageKeyView& k) const {
    std::size_t v = std::hash<std::string_view>{}(k.name);
    for (std::size_t part :
         {static_cast<std::size_t>(k.w), static_cast<std::size_t>(k.h), static_cast<std::size_t>(k.trim)})
      v = (v ^ part) * 0x100000001b3ULL;
    return v;
  }
  std::size_t operator()(const ImageKey& k) const { return (*this)(view(k)); }
  static ImageKeyView view(const ImageKeyView& k) { return k; }
  static ImageKeyView view(const ImageKey& k) {
    return {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k)};
  }
};
struct ImageKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    const ImageKeyView x = ImageKeyHash::view(a), y = ImageKeyHash::view(b);
    return x.w == y.w && x.h == y.h && x.trim == y.trim && x.name == y.name;
  }
};
using ImageCache = TextureCacheOf<std::unordered_map<ImageKey, CachedTexture, ImageKeyHash, ImageKeyEqual>>;

}  // namespace platform
