#include "platform/sdl/renderer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

namespace platform {

namespace {

// Past this a texture is stretched rather than made bigger: a huge tweened scale must not
// ask for gigabytes.
constexpr int kMaxTexturePixels = 4096;
// A cache is trimmed when it holds more than this many entries or pixels; only textures not
// drawn in the frame just shown are dropped, the longest unused first.
constexpr std::size_t kMaxEntries = 512;
constexpr std::uint64_t kMaxPixels = 48ull << 20;
// Whatever has not been drawn for this many frames shown (a screen left behind) is dropped too.
constexpr std::uint64_t kMaxIdleFrames = 600;
// A text seldom comes back once it has changed (a countdown's last second): it goes sooner.
constexpr std::uint64_t kMaxIdleTextFrames = 120;
// A big picture (a screen's background, a layer) costs a megabyte or so: one left out of a few
// frames shown (a screen gone, or hidden beneath the one over it) is dropped at once, and made
// again if its screen comes back. Big is this many pixels, or a sixteenth of the window where
// that is more: in a big window a blast's pictures are as many pixels as a small window's
// background, but they come back with the next blast.
constexpr std::uint64_t kBigPixels = 32 * 1024;
constexpr std::uint64_t kBigShareOfWindow = 16;
constexpr std::uint64_t kMaxIdleBigFrames = 5;
// A big picture is rasterised this many pixels at a time, in no more than so many bands (each
// band parses the art again: at a big window's size the bands grow instead).
constexpr std::uint64_t kBandPixels = 32 * 1024;
constexpr int kMaxBands = 16;
// Text fields keep a 2 px gutter between their box and their text.
constexpr double kGutter = 2;

// One row of an opaque 16-bit picture over 32-bit pixels at `alpha` (255: copied), within one
// step of SDL's own blend. A fade's whole cost on a software window is here: built for AVX2
// too, where the processor has it, it runs three times as fast.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void blendRow565(const std::uint16_t* __restrict src, std::uint32_t* __restrict dst, int n, std::uint8_t alpha) {
  const std::uint32_t a = alpha + (alpha >> 7u), b = 256 - a;  // over 256, so 255 is all of it
  for (int x = 0; x < n; ++x) {
    const std::uint32_t p = src[x], d = dst[x];
    // Each field widened to eight bits with its top bits repeated, as SDL does.
    const std::uint32_t s = ((p & 0xf800u) << 8) | ((p & 0xe000u) << 3) | ((p & 0x07e0u) << 5) |
                            ((p & 0x0600u) >> 1) | ((p & 0x001fu) << 3) | ((p & 0x001cu) >> 2);
    const std::uint32_t rb = (((s & 0xff00ffu) * a + (d & 0xff00ffu) * b + 0x800080u) >> 8) & 0xff00ffu;
    const std::uint32_t g = (((s & 0xff00u) * a + (d & 0xff00u) * b + 0x8000u) >> 8) & 0xff00u;
    dst[x] = 0xff000000u | rb | g;
  }
}

// The same for a 32-bit picture whose alpha byte is unused.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void blendRow888(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n, std::uint8_t alpha) {
  const std::uint32_t a = alpha + (alpha >> 7u), b = 256 - a;
  for (int x = 0; x < n; ++x) {
    const std::uint32_t s = src[x], d = dst[x];
    const std::uint32_t rb = (((s & 0xff00ffu) * a + (d & 0xff00ffu) * b + 0x800080u) >> 8) & 0xff00ffu;
    const std::uint32_t g = (((s & 0xff00u) * a + (d & 0xff00u) * b + 0x8000u) >> 8) & 0xff00u;
    dst[x] = 0xff000000u | rb | g;
  }
}

std::uint8_t alphaByte(double alpha) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

std::filesystem::path fallbackFont(bool bold) {
  return bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
              : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
}

// Whether the first w x rows pixels of a 32-bit surface are all opaque.
bool opaqueRows(SDL_Surface* s, int w, int rows) {
  const Uint32 mask = s->format->Amask;
  if (mask == 0) return false;
  for (int y = 0; y < rows; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < w; ++x)
      if ((row[x] & mask) != mask) return false;
  }
  return true;
}

// Whether every pixel of `s` is fully opaque (false for a surface without alpha, to be safe).
bool opaqueSurface(SDL_Surface* s) {
  if (s->format->BytesPerPixel != 4 || s->format->Amask == 0 || SDL_LockSurface(s) != 0) return false;
  const bool opaque = opaqueRows(s, s->w, s->h);
  SDL_UnlockSurface(s);
  return opaque;
}

// Swaps the first and third byte of every pixel of a 32-bit surface: RGBA bytes become BGRA
// ones and back.
void swapRedBlue(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) std::swap(row[4 * x], row[4 * x + 2]);
  }
}

// Where the attribute `name` of a start tag stands: from the space before it to just past its
// closing quote, and its value; nothing when the tag has no such attribute.
struct Attribute {
  std::size_t begin, end;
  std::string_view value;
};
std::optional<Attribute> findAttribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const std::size_t eq = at + name.size();
    const bool spaced = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    if (!spaced || eq + 1 >= tag.size() || tag[eq] != '=' || (tag[eq + 1] != '"' && tag[eq + 1] != '\''))
      continue;
    const std::size_t close = tag.find(tag[eq + 1], eq + 2);
    if (close == std::string_view::npos) return std::nullopt;
    return Attribute{at - 1, close + 1, tag.substr(eq + 2, close - eq - 2)};
  }
  return std::nullopt;
}

// The art's own width over its height, from its root element's width and height (else its
// viewBox); 0 when neither can be read.
double svgAspect(const std::string& svg) {
  const std::size_t open = svg.find("<svg");
  if (open == std::string::npos) return 0;
  const std::string_view tag = std::string_view(svg).substr(open, svg.find('>', open) - open);
  auto attribute = [&](std::string_view name) {
    const auto a = findAttribute(tag, name);
    return a ? std::string(a->value) : std::string();
  };
  // As the loader reads it: width and height, else the viewBox.
  double w = std::atof(attribute("width").c_str());
  double h = std::atof(attribute("height").c_str());
  if (w > 0 && h > 0) return w / h;
  double x = 0, y = 0;
  const std::string box = attribute("viewBox");
  if (std::sscanf(box.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &x, &y, &w, &h) == 4 && w > 0 && h > 0)
    return w / h;
  return 0;
}

// The root element of an SVG with a viewBox in plain numbers: such art can be drawn a band of
// rows at a time, by narrowing its viewBox.
struct SvgRoot {
  std::size_t begin = 0, end = 0;  // the root's start tag, "<svg" up to its '>'
  double vbx = 0, vby = 0, vbw = 0, vbh = 0;
};

std::optional<SvgRoot> bandableRoot(const std::string& svg) {
  SvgRoot root;
  root.begin = svg.find("<svg");
  if (root.begin == std::string::npos) return std::nullopt;
  root.end = svg.find('>', root.begin);
  if (root.end == std::string::npos || svg[root.end - 1] == '/') return std::nullopt;
  const auto box = findAttribute(std::string_view(svg).substr(root.begin, root.end - root.begin), "viewBox");
  if (!box) return std::nullopt;
  const std::string boxText(box->value);
  if (std::sscanf(boxText.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &root.vbx, &root.vby, &root.vbw,
                  &root.vbh) != 4 ||
      !(root.vbw > 0) || !(root.vbh > 0))
    return std::nullopt;
  return root;
}

// `svg` as a w x rows picture of viewBox rows [y0, y0 + height), stretched to fill it exactly:
// the band of rows [r0, r0 + rows) of the w x h picture when y0 = vby + r0 * vbh / h and
// height = rows * vbh / h.
std::string svgBand(const std::string& svg, const SvgRoot& root, int w, int rows, double y0, double height) {
  std::string tag = svg.substr(root.begin, root.end - root.begin);
  for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"})
    if (auto a = findAttribute(tag, name)) tag.erase(a->begin, a->end - a->begin);
  char text[200];
  std::snprintf(
      text, sizeof text,
      " width=\"%d\" height=\"%d\" viewBox=\"%.17g %.17g %.17g %.17g\" preserveAspectRatio=\"none\"", w, rows,
      root.vbx, y0, root.vbw, height);
  std::string out;
  out.reserve(svg.size() + 128);
  out.append(svg, 0, root.begin).append(tag).append(text).append(svg, root.end, std::string::npos);
  return out;
}

// The smallest part of a 32-bit surface outside which every pixel is transparent, with a
// pixel's transparent margin kept (so a stretched picture still fades out at its edges); empty
// when nothing shows at all.
SDL_Rect shownPart(SDL_Surface* s) {
  const Uint32 mask = s->format->Amask;
  if (s->format->BytesPerPixel != 4 || mask == 0) return {0, 0, s->w, s->h};
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] & mask) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = y;
      }
  }
  if (x1 < 0) return {0, 0, 0, 0};
  x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
  x1 = std::min(s->w - 1, x1 + 1), y1 = std::min(s->h - 1, y1 + 1);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// ARGB8888 rows to RGB565, with an ordered dither tied to the picture's own pixel grid (rows
// counted from `y0`), so bands join without a seam and gradients do not band. A 5-bit level
// is shown as level * 255 / 31, so that is the step rounded to, a threshold at a time.
void ditherTo565(const std::uint8_t* argb, int pitch, int w, int rows, int y0, std::uint16_t* out) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < rows; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(argb + static_cast<std::ptrdiff_t>(y) * pitch);
    const int* bayer = kBayer[(y0 + y) & 3];
    for (int x = 0; x < w; ++x) {
      const Uint32 p = row[x];
      const int t = bayer[x & 3] * 16 + 8;  // a threshold in 0..255
      const int r = (static_cast<int>((p >> 16) & 0xFF) * 31 + t) / 255;
      const int g = (static_cast<int>((p >> 8) & 0xFF) * 63 + t) / 255;
      const int b = (static_cast<int>(p & 0xFF) * 31 + t) / 255;
      out[static_cast<std::ptrdiff_t>(y) * w + x] = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
    }
  }
}

// Once per name, so a broken file is reported without flooding the terminal every frame.
void reportOnce(const std::string& what) {
  static std::set<std::string> said;
  if (said.insert(what).second) std::cerr << "gravok: " << what << "\n";
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const rt::AssetLibrary& assets, Drawing drawing)
    : renderer_(renderer),
      assets_(assets),
      afresh_(drawing == Drawing::Afresh),
      // What a layer holds: colours already multiplied by their alpha, as drawing into a
      // transparent picture leaves them.
      premultiplied_(SDL_ComposeCustomBlendMode(
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD)) {
  SdlLibraries::ensure();
#if defined(__GLIBC__)
  // Pictures come and go by the megabyte (a layer made again, a raster and its copy): have the
  // allocator map each one on its own and give it back when freed, rather than let the peak
  // stay resident for good.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  SDL_RendererInfo info{};
  keeps_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
           SDL_RenderGetWindow(renderer_) != nullptr;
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
  sx_ = sx > 0 ? sx : 1;
  sy_ = sy > 0 ? sy : 1;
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

void SdlRenderer::keepImage(const std::string& name, const rt::Rect& dest) {
  // A picture left on the window by a frame drawn in parts is still shown: a big one would
  // otherwise be dropped after a few such frames, and made again (a screen's background: a
  // stall of tens of milliseconds) as soon as a part touches it.
  std::get<0>(keepKey_).assign(name);
  std::get<1>(keepKey_) = pixelSize(dest.w, sx_);
  std::get<2>(keepKey_) = pixelSize(dest.h, sy_);
  for (const bool trim : {true, false}) {
    std::get<3>(keepKey_) = trim;
    if (auto it = images_.find(keepKey_); it != images_.end()) it->second.lastUsed = frame_;
  }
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

void SdlRenderer::present() {
  if (drawingLayer_ >= 0) endLayer();
  flushClear();
  frameCleared_ = false;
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
  parts_.clear();
  // Events arrive only between frames, so a whole frame shown repairs any loss before it.
  if (!partialFrame_) lost_ = false;
  partialFrame_ = false;
  ++shownFrames_;
  SDL_GetRendererOutputSize(renderer_, &shownW_, &shownH_);
  shownSx_ = sx_;
  shownSy_ = sy_;
  evict(images_, kMaxIdleFrames);
  evict(texts_, kMaxIdleTextFrames);
  const std::size_t layers = layers_.size();
  std::erase_if(layers_, [this](const Layer& l) { return frame_ - l.lastUsed > kMaxIdleBigFrames; });
  if (layers_.size() != layers) freedBig_ = true;
#if defined(__GLIBC__)
  // What the allocator keeps of freed pictures between live blocks goes back to the system.
  if (freedBig_) malloc_trim(0);
#endif
  freedBig_ = false;
  ++frame_;
}

void SdlRenderer::settle() {
  // Frames are counted only while something changes: a screen's picture left out of the last
  // frames before a still screen (the one faded away) would otherwise be held until the next
  // change, and then beside that change's own new pictures.
  bool freed = false;
  for (auto it = images_.begin(); it != images_.end();) {
    const bool big =
        static_cast<std::uint64_t>(it->second.w) * static_cast<std::uint64_t>(it->second.h) >= bigPixels();
    if (big && it->second.lastUsed + 1 < frame_) {
      it = images_.erase(it);
      freed = true;
    } else {
      ++it;
    }
  }
  const std::size_t layers = layers_.size();
  std::erase_if(layers_, [this](const Layer& l) { return l.lastUsed + 1 < frame_; });
  freed = freed || layers_.size() != layers;
#if defined(__GLIBC__)
  if (freed) malloc_trim(0);
#endif
}

std::uint64_t SdlRenderer::bigPixels() const {
  const auto window =
      static_cast<std::uint64_t>(std::max(shownW_, 0)) * static_cast<std::uint64_t>(std::max(shownH_, 0));
  return std::max(kBigPixels, window / kBigShareOfWindow);
}

template <class Map>
void SdlRenderer::evict(Map& map, std::uint64_t maxIdle) {
  std::uint64_t pixels = 0;
  for (auto it = map.begin(); it != map.end();) {
    const std::uint64_t size =
        static_cast<std::uint64_t>(it->second.w) * static_cast<std::uint64_t>(it->second.h);
    if (frame_ - it->second.lastUsed > (size >= bigPixels() ? kMaxIdleBigFrames : maxIdle)) {
      freedBig_ = freedBig_ || size >= bigPixels();
      it = map.erase(it);
      continue;
    }
    pixels += static_cast<std::uint64_t>(it->second.w) * static_cast<std::uint64_t>(it->second.h);
    ++it;
  }
  if (map.size() <= kMaxEntries && pixels <= kMaxPixels) return;
  std::vector<typename Map::iterator> stale;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (it->second.lastUsed < frame_) stale.push_back(it);
  std::sort(stale.begin(), stale.end(),
            [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : stale) {
    if (map.size() <= kMaxEntries && pixels <= kMaxPixels) break;
    pixels -= static_cast<std::uint64_t>(it->second.w) * static_cast<std::uint64_t>(it->second.h);
    map.erase(it);
  }
}

std::optional<std::string> SdlRenderer::svgSource(const std::string& name) const {
  // Read whenever a picture is made, not kept: that is once per size, and the text of all the
  // art would stay resident for nothing in between.
  std::ifstream in(assets_.artFile(name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TexturePtr SdlRenderer::bandedImage(const std::string& svg, int w, int h, bool& opaque) {
  const std::optional<SvgRoot> root = bandableRoot(svg);
  if (!root) return nullptr;
  // A band's raster is all the memory a picture costs beyond its own while it is made: a
  // screen's whole raster and its copy would be two more of a screen's pictures at once.
  const int rows = std::max(
      {1, static_cast<int>(kBandPixels / static_cast<std::uint64_t>(w)), (h + kMaxBands - 1) / kMaxBands});
  auto raster = [&svg, &root, w, h](int r0, int n) {
    const std::string band = svgBand(svg, *root, w, n, root->vby + r0 * root->vbh / h, n * root->vbh / h);
    RWopsPtr rw(SDL_RWFromConstMem(band.data(), static_cast<int>(band.size())));
    return SurfacePtr(rw ? IMG_LoadSizedSVG_RW(rw.get(), w, 0) : nullptr);
  };
  // A screen's picture is made as the screen comes in, inside one frame: its bands are
  // rasterised side by side, a few at a time, so that the frame is late by as little as can be.
  const int together = rasterThreads();
  std::deque<std::future<SurfacePtr>> coming;
  int asked = 0;  // the first row of the band to be asked for next
  TexturePtr texture;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  std::vector<std::uint16_t> dithered;
  opaque = true;  // until a band shows otherwise
  for (int r0 = 0; r0 < h;) {
    const int n = std::min(rows, h - r0);
    SurfacePtr s;
    if (together <= 1) {
      s = raster(r0, n);
    } else {
      // As many bands in the making as there are threads for them, one more as each is taken.
      if (coming.empty()) asked = r0;
      for (; static_cast<int>(coming.size()) < together && asked < h; asked += rows)
        coming.push_back(std::async(std::launch::async, raster, asked, std::min(rows, h - asked)));
      s = coming.front().get();
      coming.pop_front();
    }
    if (!s || s->w < w || s->h < n || s->format->format != SDL_PIXELFORMAT_ABGR8888) return nullptr;
    const bool bandOpaque = opaque && opaqueRows(s.get(), w, n);
    if (!texture || (opaque && !bandOpaque)) {
      const bool restart = texture != nullptr;  // something shows through after all
      texture.reset();
      opaque = bandOpaque;
      // On a software renderer a screen's opaque picture is held at 16 bits a pixel, dithered:
      // half the memory, and no slower to copy into the window.
      format = !opaque  ? Uint32{SDL_PIXELFORMAT_ARGB8888}
               : keeps_ ? Uint32{SDL_PIXELFORMAT_RGB565}
                        : opaqueFormat();
      // Streaming, on a software window, is the same memory with its pixels open to a fade's blend.
      const int access =
          format == SDL_PIXELFORMAT_RGB565 ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
      texture.reset(SDL_CreateTexture(renderer_, format, access, w, h));
      if (!texture) return nullptr;
      if (restart) {  // the bands made so far are made again, with alpha
        coming.clear();
        r0 = 0;
        continue;
      }
    }
    swapRedBlue(s.get());  // the loader's R, G, B, A bytes are ARGB8888's the other way round
    const SDL_Rect rect{0, r0, w, n};
    int ok;
    if (format == SDL_PIXELFORMAT_RGB565) {
      dithered.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(n));
      ditherTo565(static_cast<const std::uint8_t*>(s->pixels), s->pitch, w, n, r0, dithered.data());
      ok = SDL_UpdateTexture(texture.get(), &rect, dithered.data(), w * 2);
    } else if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
      ok = SDL_UpdateTexture(texture.get(), &rect, s->pixels, s->pitch);  // the same bytes
    } else {
      std::vector<Uint32> converted(static_cast<std::size_t>(w) * static_cast<std::size_t>(n));
      ok = SDL_ConvertPixels(w, n, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch, format, converted.data(),
                             w * 4);
      if (ok == 0) ok = SDL_UpdateTexture(texture.get(), &rect, converted.data(), w * 4);
    }
    if (ok != 0) return nullptr;
    r0 += n;
  }
  SDL_SetTextureBlendMode(texture.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture;
}

int SdlRenderer::rasterThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;  // a page without workers rasterises on its one thread
#else
  // Leaves a core to the rest of the system; four bands in flight at most, each a band's memory.
  return std::clamp(SDL_GetCPUCount() - 1, 1, 4);
#endif
}

SdlRenderer::Cached* SdlRenderer::image(const std::string& name, int w, int h, bool trim) {
  auto key = std::make_tuple(name, w, h, trim);
  auto it = images_.find(key);
  // Art already made whole at this size (a mesh's) serves a picture of it as it is: a second
  // raster of the same art would hold its memory twice (the title's panel as it comes to rest).
  if (it == images_.end() && trim) it = images_.find(std::make_tuple(name, w, h, false));
  if (it == images_.end()) {
    Cached c;
    c.w = w;
    c.h = h;
    ++imageLoads_;
    const std::optional<std::string> src = svgSource(name);
    const bool big = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) >= kBigPixels;
    // Making one leaves the loader's many small blocks freed between live ones: the frame ends
    // by giving back what it can.
    freedBig_ = freedBig_ || big;
    // The loader leaks a little on input that is not an SVG at all; such a file is known bad.
    if (src && src->find("<svg") == std::string::npos) {
      reportOnce("not an SVG picture: " + assets_.artFile(name).string());
    } else if (src && big && (c.texture = bandedImage(*src, w, h, c.opaque))) {
      // A big picture is made a band of rows at a time, straight into its texture.
    } else if (src) {
      // The loader keeps the art's own proportions and fits inside the size given, which would
      // leave one axis short (and blurred when stretched) whenever the art is drawn at other
      // proportions than its own. So ask for the axis that makes the raster cover w x h (read
      // from the art's own size; else try one, then the other): it is then only ever shrunk.
      auto load = [&](int lw, int lh) {
        RWopsPtr rw(SDL_RWFromConstMem(src->data(), static_cast<int>(src->size())));
        return SurfacePtr(rw ? IMG_LoadSizedSVG_RW(rw.get(), lw, lh) : nullptr);
      };
      SurfacePtr surface;
      const double aspect = svgAspect(*src);
      const bool byHeight = aspect > 0 && w / aspect < h;
      surface = byHeight ? load(0, h) : load(w, 0);
      if (surface && (surface->w < w || surface->h < h)) {
        surface.reset();  // one raster at a time: a screen's is a megabyte
        surface = byHeight ? load(w, 0) : load(0, h);
      }
      // Then shrunk once to exactly w x h: drawn at its own size, a picture is copied rather
      // than stretched, which is far cheaper on a software renderer.
      if (surface && (surface->w != w || surface->h != h)) {
        SurfacePtr exact(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface->format->format));
        if (exact && SDL_SoftStretchLinear(surface.get(), nullptr, exact.get(), nullptr) == 0)
          surface = std::move(exact);
      }
      if (surface) {
        c.opaque = opaqueSurface(surface.get());
        if (c.opaque) {
          // In the output's own format an opaque picture is copied row by row, not converted.
          // The loader's bytes are R, G, B, A: swapped in place they are ARGB8888's, with no
          // second megabyte for a copy.
          if (surface->format->format == SDL_PIXELFORMAT_ABGR8888) {
            swapRedBlue(surface.get());
            c.texture = opaqueTexture(surface->pixels, surface->w, surface->h, surface->pitch);
            if (!c.texture) swapRedBlue(surface.get());  // back to the bytes its format says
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
    it = images_.emplace(std::move(key), std::move(c)).first;
  }
  it->second.lastUsed = frame_;
  return &it->second;
}

TexturePtr SdlRenderer::wholeTexture(SDL_Surface* s) {
  return TexturePtr(SDL_CreateTextureFromSurface(renderer_, s));
}

TexturePtr SdlRenderer::shownTexture(SDL_Surface* s, SDL_Rect& part) {
  part = {0, 0, 0, 0};
  const SDL_Rect shown = shownPart(s);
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

SDL_FRect SdlRenderer::partOf(const SDL_FRect& whole, const Cached& c) {
  const float kx = whole.w / static_cast<float>(c.w), ky = whole.h / static_cast<float>(c.h);
  return {whole.x + static_cast<float>(c.part.x) * kx, whole.y + static_cast<float>(c.part.y) * ky,
          static_cast<float>(c.part.w) * kx, static_cast<float>(c.part.h) * ky};
}

void SdlRenderer::prepareImage(const std::string& name, const rt::Rect& dest) {
  // Made at the size drawImage will ask for, and counted as used in the frame to come.
  image(name, pixelSize(dest.w, sx_), pixelSize(dest.h, sy_));
}

void SdlRenderer::drawImage(const std::string& name, const rt::Rect& dest, double alpha) {
  if (alpha <= 0 || dest.w == 0 || dest.h == 0 || callHidden_) return;
  Cached* c = image(name, pixelSize(dest.w, sx_), pixelSize(dest.h, sy_));
  if (!c->texture) return;
  const std::uint8_t a = alphaByte(alpha);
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
  if (c->part.w > 0) r = partOf(r, *c);
  flushClear();
  if (c->opaque && blendOpaque(*c, r, a)) return;
  SDL_RenderCopyF(renderer_, c->texture.get(), nullptr, &r);
}

bool SdlRenderer::blendOpaque(const Cached& c, const SDL_FRect& r, std::uint8_t a) {
  // SDL blends a 16-bit picture at an alpha through its generic path, a dozen nanoseconds a
  // pixel (a screen fading in over another at 2560 x 1440 took 50 ms a frame), and copies one
  // through a table. Drawn 1:1 into a software window's own pixels, both are done here.
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (!keeps_ || drawingLayer_ >= 0 || c.part.w > 0 || SDL_GetRenderTarget(renderer_) != nullptr ||
      SDL_QueryTexture(c.texture.get(), &format, &access, &tw, &th) != 0 ||
      (format != SDL_PIXELFORMAT_RGB565 && format != SDL_PIXELFORMAT_RGB888) ||
      access != SDL_TEXTUREACCESS_STREAMING || static_cast<int>(r.w) != tw || static_cast<int>(r.h) != th)
    return false;
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  int outW = 0, outH = 0;
  SDL_RenderFlush(renderer_);  // what is queued lands first
  SDL_Surface* out = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!out || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || out->w != outW || out->h != outH ||
      (out->format->format != SDL_PIXELFORMAT_RGB888 && out->format->format != SDL_PIXELFORMAT_ARGB8888))
    return false;
  // Where SDL would put it: its corner cut to whole pixels, within the clip and the output.
  SDL_Rect dest{static_cast<int>(r.x), static_cast<int>(r.y), tw, th};
  SDL_Rect within{0, 0, outW, outH};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&within, &clip, &within)) return true;
  }
  SDL_Rect part;
  if (!SDL_IntersectRect(&dest, &within, &part)) return true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(c.texture.get(), nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) {
    SDL_UnlockTexture(c.texture.get());
    return false;
  }
  for (int y = 0; y < part.h; ++y) {
    const auto* row =
        static_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(part.y - dest.y + y) * pitch;
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 static_cast<std::ptrdiff_t>(part.y + y) * out->pitch) +
                part.x;
    if (format == SDL_PIXELFORMAT_RGB565)
      blendRow565(reinterpret_cast<const std::uint16_t*>(row) + (part.x - dest.x), dst, part.w, a);
    else
      blendRow888(reinterpret_cast<const std::uint32_t*>(row) + (part.x - dest.x), dst, part.w, a);
  }
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  SDL_UnlockTexture(c.texture.get());
  return true;
}

void SdlRenderer::fillRect(const rt::Rect& dest, rt::Color color, double alpha) {
  std::uint8_t a = alphaByte(alpha * color.a / 255.0);
  if (a == 0 || dest.w <= 0 || dest.h <= 0 || callHidden_) return;
  flushClear();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, a);
  SDL_FRect r = toPixels(dest);
  SDL_RenderFillRectF(renderer_, &r);
}

rt::Renderer::LayerDraw SdlRenderer::beginLayer(int slot, std::uint64_t version, const rt::Rect& area,
                                                double alpha) {
  if (targetsLost_.exchange(false))
    for (Layer& l : layers_) l.valid = false;
  // Layers do not nest, and a renderer without target textures simply draws every call.
  if (!makesLayers() || drawingLayer_ >= 0 || slot < 0 || !SDL_RenderTargetSupported(renderer_))
    return LayerDraw::Straight;
  const SDL_Rect px = layerPixels(area);
  if (px.w <= 0 || px.h <= 0) return LayerDraw::Kept;  // nothing of it can be seen
  layerAlpha_ = alpha;

  // Pictures are found by what they show, not by their slot: a layer that only moved up or
  // down the frame's order (another one came before it) is still shown from its picture.
  if (Layer* kept = findLayer(version, area)) {
    kept->lastUsed = frame_;
    showLayer(*kept);
    return LayerDraw::Kept;
  }

  // A layer that changes every frame (a fade, a moving part) would be made every frame for one
  // showing: it is drawn straight through until it holds still for a frame.
  if (static_cast<std::size_t>(slot) >= offered_.size())
    offered_.resize(static_cast<std::size_t>(slot) + 1, 0);
  const bool steady = offered_[static_cast<std::size_t>(slot)] == version;
  offered_[static_cast<std::size_t>(slot)] = version;
  if (!steady && slot < builtSlots_) return LayerDraw::Straight;
  builtSlots_ = std::max(builtSlots_, slot + 1);

  // Into a picture not shown in this frame, this slot's own if it has one.
  Layer* spare = nullptr;
  for (Layer& l : layers_) {
    if (l.lastUsed == frame_ && l.valid) continue;
    if (!spare || l.slot == slot) spare = &l;
  }
  if (!spare) spare = &layers_.emplace_back();
  Layer& layer = *spare;
  layer.slot = slot;
  layer.lastUsed = frame_;

  layer.valid = false;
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
  drawingLayer_ = static_cast<int>(&layer - layers_.data());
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

bool SdlRenderer::layerMatches(const Layer& l, std::uint64_t version, const rt::Rect& area) const {
  const SDL_Rect px = layerPixels(area);
  return l.valid && l.version == version && l.sx == sx_ && l.sy == sy_ && l.px.x == px.x && l.px.y == px.y &&
         l.px.w == px.w && l.px.h == px.h;
}

SdlRenderer::Layer* SdlRenderer::findLayer(std::uint64_t version, const rt::Rect& area) {
  for (Layer& l : layers_)
    if (layerMatches(l, version, area)) return &l;
  return nullptr;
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
  const SDL_Rect px = layerPixels(area);
  if (!found) {
    for (const Layer& l : layers_)
      if (l.valid && l.slot == slot && l.sx == sx_ && l.sy == sy_ && l.px.x == px.x && l.px.y == px.y &&
          l.px.w == px.w && l.px.h == px.h)
        found = &l;
  }
  // The picture holds what the output shows of the area (the stage's part of it), which is all
  // that hiding anything beneath it is about.
  return found && found->opaque;
}

bool SdlRenderer::imageOpaque(const std::string& name, const rt::Rect& dest) {
  // Only on whole pixels does it cover every pixel of what lies beneath within `dest`.
  const SDL_FRect r = toPixels(dest);
  auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
  if (!whole(r.x) || !whole(r.y) || !whole(r.x + r.w) || !whole(r.y + r.h)) return false;
  const Cached* c = image(name, pixelSize(dest.w, sx_), pixelSize(dest.h, sy_));
  return c->texture && c->opaque && c->w == static_cast<int>(std::round(r.w)) &&
         c->h == static_cast<int>(std::round(r.h));
}

void SdlRenderer::endLayer() {
  if (drawingLayer_ < 0) return;
  Layer& layer = layers_[static_cast<std::size_t>(drawingLayer_)];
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
  bool opaque = true;
  for (Uint32 p : pixels_) opaque = opaque && (p >> 24) == 0xFF;
  layer.opaque = opaque;
  if (opaque) {
    // Kept as a copy in the output's format, which is shown the fastest. The target goes
    // first (its pixels are read): two pictures of a board at once are enough.
    layer.texture.reset();
    layer.texture = opaqueTexture(pixels_.data(), w, h, w * 4);
    layer.target = false;
    return;
  }
  if (SDL_SetTextureBlendMode(layer.texture.get(), premultiplied_) == 0) return;
  for (Uint32& p : pixels_) {
    const Uint32 a = p >> 24;
    if (a == 0 || a == 0xFF) continue;
    auto un = [a](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
    p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
  }
  SDL_UpdateTexture(layer.texture.get(), &all, pixels_.data(), w * 4);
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
  // On a software window streaming is the same memory, with its pixels open to blendOpaque().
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

void SdlRenderer::showLayer(const Layer& layer) {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const std::uint8_t a = alphaByte(layerAlpha_);
  if (a == 0) return;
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

void SdlRenderer::drawMesh(const std::string& name, double pixelW, double pixelH,
                           const std::vector<rt::MeshVertex>& vertices, const std::vector<int>& indices,
                           double alpha) {
  std::uint8_t a = alphaByte(alpha);
  if (a == 0 || vertices.empty() || indices.size() < 3 || callHidden_) return;
  // Whole: the mesh's texture coordinates are over all of the art.
  Cached* c = image(name, pixelSize(pixelW, sx_), pixelSize(pixelH, sy_), false);
  if (!c->texture) return;
  flushClear();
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
  SDL_RenderGeometry(renderer_, c->texture.get(), v.data(), static_cast<int>(v.size()), indices.data(),
                     static_cast<int>(count));
}

TTF_Font* SdlRenderer::font(bool bold, bool underline, int pixels) {
  // One face per file, set to the size and style of the text about to be made: a face holds
  // some 50 KB of the font's tables, and texts are made seldom (only when they change).
  auto it = fonts_.find(bold);
  if (it == fonts_.end()) {
    std::filesystem::path file = assets_.fontFile(bold);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) file = fallbackFont(bold);
    FontPtr f(TTF_OpenFont(file.c_str(), pixels));
    if (!f) {
      reportOnce(sdlError("cannot open font " + file.string()));
      return nullptr;
    }
    it = fonts_.emplace(bold, OpenFont{std::move(f), pixels, TTF_STYLE_NORMAL}).first;
  }
  OpenFont& open = it->second;
  if (open.pixels != pixels) {
    if (TTF_SetFontSize(open.font.get(), pixels) != 0) {
      reportOnce(sdlError("cannot size font to " + std::to_string(pixels) + " px"));
      return nullptr;
    }
    open.pixels = pixels;
  }
  const int style = underline ? TTF_STYLE_UNDERLINE : TTF_STYLE_NORMAL;
  if (open.style != style) {
    TTF_SetFontStyle(open.font.get(), style);
    open.style = style;
  }
  return open.font.get();
}

void SdlRenderer::drawText(const rt::TextDraw& d) {
  if (d.text == nullptr || d.format == nullptr || d.alpha <= 0 || callHidden_) return;
  flushClear();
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
    auto it = texts_.find(key);
    if (it == texts_.end()) {
      Cached c;
      ++textLoads_;
      if (TTF_Font* f = font(fmt.bold, fmt.underline, fontPixels)) {
        TTF_SetFontWrappedAlign(f, fmt.center ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Color col{fmt.color.r, fmt.color.g, fmt.color.b, 255};
        SurfacePtr s(
            TTF_RenderUTF8_Blended_Wrapped(f, d.text->c_str(), col, static_cast<std::uint32_t>(wrapPixels)));
        if (s && stretch != 1024) {
          const int wide = std::max(1, static_cast<int>(std::lround(s->w * stretch / 1024.0)));
          SurfacePtr widened(SDL_CreateRGBSurfaceWithFormat(0, wide, s->h, 32, s->format->format));
          // Not drawn at all rather than drawn at the wrong width when it cannot be made.
          const bool made = widened && SDL_SoftStretchLinear(s.get(), nullptr, widened.get(), nullptr) == 0;
          s = made ? std::move(widened) : nullptr;
        }
        if (s) {
          c.texture = shownTexture(s.get(), c.part);  // a wrapped line is as wide as its box
          c.w = s->w;
          c.h = s->h;
        }
        if (c.texture) {
          SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(c.texture.get(), SDL_ScaleModeLinear);
        }
      }
      it = texts_
               .emplace(TextKey{std::string(key.text), key.bold, key.underline, key.center, key.r, key.g,
                                key.b, key.fontPixels, key.wrapPixels, key.stretch},
                        std::move(c))
               .first;
    }
    Cached& c = it->second;
    c.lastUsed = frame_;
    if (c.texture) {
      SDL_SetTextureAlphaMod(c.texture.get(), alphaByte(d.alpha * fmt.color.a / 255.0));
      double boxX = box.x * sx_ - ox_, boxY = box.y * sy_ - oy_, boxW = box.w * sx_, boxH = box.h * sy_;
      const double indent = d.indent * sx_;
      double w = c.w, h = c.h;  // widened already where the stage is stretched
      double x = fmt.center ? boxX + indent + (boxW - indent - w) / 2 : boxX + indent + kGutter * kx;
      SDL_FRect dst{static_cast<float>(x), static_cast<float>(boxY + kGutter * ky), static_cast<float>(w),
                    static_cast<float>(h)};
      if (c.part.w > 0) dst = partOf(dst, c);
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
