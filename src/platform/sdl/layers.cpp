/*
 * Keeps the layer pictures in one vector that is searched in order, refilled through spare() and
 * thinned by dropIdle(). Both of these can move the elements, so a Layer pointer, reference or
 * index must not be kept across them.
 */
#include "platform/sdl/layers.h"

#include <algorithm>

namespace platform {

Layer* LayerStore::find(std::uint64_t version, const SDL_Rect& px, double sx, double sy) {
  for (Layer& l : layers_)
    if (l.version == version && l.standsAt(px, sx, sy)) return &l;
  return nullptr;
}

const Layer* LayerStore::lastOf(int slot, const SDL_Rect& px, double sx, double sy) const {
  const Layer* found = nullptr;
  for (const Layer& l : layers_)
    if (l.slot == slot && l.standsAt(px, sx, sy)) found = &l;
  return found;
}

bool LayerStore::worthMaking(int slot, std::uint64_t version) {
  const auto at = static_cast<std::size_t>(slot);
  if (at >= offered_.size()) offered_.resize(at + 1, 0);
  // With nothing built yet, slot 0 at version 7 is made at once; version 8 is then refused the
  // first time and made when offered again.
  const bool steady = offered_[at] == version;
  offered_[at] = version;
  if (!steady && slot < builtSlots_) return false;
  builtSlots_ = std::max(builtSlots_, slot + 1);
  return true;
}

Layer& LayerStore::spare(int slot, std::uint64_t frame) {
  Layer* spare = nullptr;
  for (Layer& l : layers_) {
    // A picture invalidated in this very frame may be taken again.
    if (l.lastUsed == frame && l.valid) continue;
    // The first free picture is the fallback; one of this slot's own found later replaces it.
    if (!spare || l.slot == slot) spare = &l;
  }
  if (!spare) spare = &layers_.emplace_back();
  spare->slot = slot;
  spare->lastUsed = frame;
  spare->valid = false;
  return *spare;
}

void LayerStore::invalidateAll() {
  for (Layer& l : layers_) l.valid = false;
}

// The subtraction is unsigned, so `frame` must not be behind any lastUsed.
bool LayerStore::dropIdle(std::uint64_t frame, std::uint64_t maxIdle) {
  return std::erase_if(layers_, [=](const Layer& l) { return frame - l.lastUsed > maxIdle; }) > 0;
}

}  // namespace platform
