#pragma once

// The pictures of cached layers, kept as textures at the output's pixel size: which picture
// holds what, which is drawn into next, and which is worth making at all.

#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_ptrs.h"

namespace platform {

struct Layer {
  TexturePtr texture;
  int texW = 0, texH = 0;
  SDL_Rect px{0, 0, 0, 0};  // where it stands on the output
  std::uint64_t version = 0;
  double sx = 0, sy = 0;
  std::uint64_t lastUsed = 0;
  int slot = -1;        // the slot it was last made for
  bool target = false;  // `texture` can be drawn into (else it is a copy in the output's format)
  bool valid = false;   // holds the picture of `version`
  bool opaque = false;  // every pixel opaque: copied, not blended

  // Stands at `px` at the scale sx, sy, holding a picture.
  bool standsAt(const SDL_Rect& at, double scaleX, double scaleY) const {
    return valid && sx == scaleX && sy == scaleY && px.x == at.x && px.y == at.y && px.w == at.w &&
           px.h == at.h;
  }
};

class LayerStore {
 public:
  // Pictures are found by what they show, not by their slot: a layer that only moved up or
  // down the frame's order (another one came before it) is still shown from its picture.
  Layer* find(std::uint64_t version, const SDL_Rect& px, double sx, double sy);
  // The last picture made for `slot`, if it stands at `px` at this scale.
  const Layer* lastOf(int slot, const SDL_Rect& px, double sx, double sy) const;
  // Whether a picture of `slot` at `version` is to be made now: a layer that changes every
  // frame (a fade, a moving part) would be made every frame for one showing, so it is drawn
  // straight through until it holds still for a frame.
  bool worthMaking(int slot, std::uint64_t version);
  // A picture not shown in `frame`, this slot's own if it has one, else a new one; marked as
  // the slot's, used in `frame` and not yet valid.
  Layer& spare(int slot, std::uint64_t frame);
  // The device dropped what was drawn into textures.
  void invalidateAll();
  // In frame `frame`, drops the pictures unused for more than `maxIdle` frames; true when any
  // went.
  bool dropIdle(std::uint64_t frame, std::uint64_t maxIdle);

  Layer& at(int index) { return layers_[static_cast<std::size_t>(index)]; }
  int indexOf(const Layer& layer) const { return static_cast<int>(&layer - layers_.data()); }

 private:
  std::vector<Layer> layers_;
  std::vector<std::uint64_t> offered_;  // per slot, the version asked for last time
  int builtSlots_ = 0;                  // slots below this had a picture made before
};

}  // namespace platform
