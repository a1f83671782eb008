#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sdl/pixels.h"
#include "platform/sdl/renderer.h"

// Cached layers: made as target textures at the output's pixel size, in the output's pixel
// grid, so that a layer shows exactly what drawing its calls would; kept in the output's format
// once known to be opaque.

namespace platform {

rt::Renderer::LayerDraw SdlRenderer::beginLayer(int slot, std::uint64_t version, const rt::Rect& area,
                                                double alpha) {
  flushBlends();  // a layer is drawn, or shown, over what waits
  if (targetsLost_.exchange(false)) layers_.invalidateAll();
  // Layers do not nest, and a renderer without target textures simply draws every call.
  if (!makesLayers() || drawingLayer_ >= 0 || slot < 0 || !SDL_RenderTargetSupported(renderer_))
    return LayerDraw::Straight;
  const SDL_Rect px = layerPixels(area);
  if (px.w <= 0 || px.h <= 0) return LayerDraw::Kept;  // nothing of it can be seen
  layerAlpha_ = alpha;

  if (Layer* kept = findLayer(version, area)) {
    kept->lastUsed = frame_;
    showLayer(*kept);
    return LayerDraw::Kept;
  }

  if (!layers_.worthMaking(slot, version)) return LayerDraw::Straight;

  // Into a picture not shown in this frame, this slot's own if it has one.
  Layer& layer = layers_.spare(slot, frame_);
  // A picture far bigger than this layer needs (a board's, reused for a small part) is made
  // again at this one's size rather than kept: it is memory held for nothing.
  const bool fits =
      layer.texW >= px.w && layer.texH >= px.h &&
      static_cast<std::int64_t>(layer.texW) * layer.texH <= 2 * static_cast<std::int64_t>(px.w) * px.h;
  if (!layer.texture || !layer.target || !fits) {
    layer.texture.reset();  // the old picture goes before the new one is made
    layer.texture.reset(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, px.w, px.h));
    layer.texW = px.w;
    layer.texH = px.h;
    layer.target = true;
  }
  flushClear();  // the frame's clear belongs to the output, not to the layer
  if (!layer.texture || SDL_SetRenderTarget(renderer_, layer.texture.get()) != 0) {
    layer.texture.reset();
    return LayerDraw::Straight;
  }
  ++layerLoads_;
  layer.px = px;
  layer.version = version;
  layer.sx = sx_;
  layer.sy = sy_;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  ox_ = px.x;
  oy_ = px.y;
  drawingLayer_ = layers_.indexOf(layer);
  return LayerDraw::Make;
}

SDL_Rect SdlRenderer::layerPixels(const rt::Rect& area) const {
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return {0, 0, 0, 0};
  // The output pixels the area touches, and no more than the output shows.
  const int x0 = std::max(0, static_cast<int>(std::floor(area.x * sx_)));
  const int y0 = std::max(0, static_cast<int>(std::floor(area.y * sy_)));
  const int x1 = std::min(outW, static_cast<int>(std::ceil(area.right() * sx_)));
  const int y1 = std::min(outH, static_cast<int>(std::ceil(area.bottom() * sy_)));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Layer* SdlRenderer::findLayer(std::uint64_t version, const rt::Rect& area) {
  return layers_.find(version, layerPixels(area), sx_, sy_);
}

bool SdlRenderer::layerKept(int, std::uint64_t version, const rt::Rect& area) const {
  if (!makesLayers()) return true;  // nothing to make: only what changed needs drawing
  return const_cast<SdlRenderer*>(this)->findLayer(version, area) != nullptr;
}

bool SdlRenderer::layerOpaque(int slot, std::uint64_t version, const rt::Rect& area) const {
  const Layer* found = const_cast<SdlRenderer*>(this)->findLayer(version, area);
  // A picture about to be made again where this slot's last one stood opaque (a board's, when
  // a brick clears) is taken to be opaque again, so what lies beneath it is not drawn, nor
  // kept, for that one frame. Were it wrong, the next frame draws what came out from under it.
  if (!found) found = layers_.lastOf(slot, layerPixels(area), sx_, sy_);
  // The picture holds what the output shows of the area (the stage's part of it), which is all
  // that hiding anything beneath it is about.
  return found && found->opaque;
}

void SdlRenderer::endLayer() {
  if (drawingLayer_ < 0) return;
  flushBlends();
  Layer& layer = layers_.at(drawingLayer_);
  drawingLayer_ = -1;
  examineLayer(layer);  // and back to drawing on the output
  ox_ = oy_ = 0;
  layer.valid = layer.texture != nullptr;  // else made again next frame
  showLayer(layer);
}

// Once per new picture: whether it is opaque all over (then it is copied, not blended, and may
// stand in for the clear), and, where the renderer cannot blend premultiplied colours, its
// colours divided back by their alpha.
void SdlRenderer::examineLayer(Layer& layer) {
  const int w = layer.px.w, h = layer.px.h;
  pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const SDL_Rect all{0, 0, w, h};
  layer.opaque = false;
  // Only for as long as it takes: a picture's worth of memory must not stay behind.
  struct Release {
    std::vector<Uint32>& v;
    ~Release() { std::vector<Uint32>().swap(v); }
  } release{pixels_};
  const bool read =
      SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), w * 4) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  restoreClip();
  if (!read) return;
  layer.opaque = allOpaque(pixels_.data(), pixels_.size());
  if (layer.opaque) {
    // Kept as a copy in the output's format, which is shown the fastest. The target goes
    // first (its pixels are read): two pictures of a board at once are enough.
    layer.texture.reset();
    layer.texture = opaqueTexture(pixels_.data(), w, h, w * 4);
    layer.target = false;
    return;
  }
  if (SDL_SetTextureBlendMode(layer.texture.get(), premultiplied_) == 0) return;
  unpremultiply(pixels_.data(), pixels_.size());
  SDL_UpdateTexture(layer.texture.get(), &all, pixels_.data(), w * 4);
}

void SdlRenderer::showLayer(const Layer& layer) {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const std::uint8_t a = alphaByte(layerAlpha_);
  if (a == 0) return;
  fades_ = fades_ || (a < 255 && bigPicture(layer.px.w, layer.px.h));
  const bool coversAll = layer.px.x == 0 && layer.px.y == 0 && layer.px.w >= outW && layer.px.h >= outH;
  if (layer.opaque && a == 255 && coversAll) clearOwed_ = false;  // every pixel is about to be replaced
  flushClear();
  SDL_Texture* t = layer.texture.get();
  SDL_SetTextureAlphaMod(t, a);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  if (layer.opaque) {
    SDL_SetTextureBlendMode(t, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  } else if (SDL_SetTextureBlendMode(t, premultiplied_) == 0) {
    // Colours already multiplied by their alpha are faded by the colour too.
    SDL_SetTextureColorMod(t, a, a, a);
  } else {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
  const SDL_Rect src{0, 0, layer.px.w, layer.px.h};
  SDL_RenderCopy(renderer_, t, &src, &layer.px);
}

}  // namespace platform
