#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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
// Text fields keep a 2 px gutter between their box and their text.
constexpr double kGutter = 2;

std::uint8_t alphaByte(double alpha) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

SDL_FRect pixelRect(const rt::Rect& r, double sx, double sy) {
  return {static_cast<float>(r.x * sx), static_cast<float>(r.y * sy), static_cast<float>(r.w * sx),
          static_cast<float>(r.h * sy)};
}

std::filesystem::path fallbackFont(bool bold) {
  return bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
              : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
}

// Once per name, so a broken file is reported without flooding the terminal every frame.
void reportOnce(const std::string& what) {
  static std::set<std::string> said;
  if (said.insert(what).second) std::cerr << "gravok: " << what << "\n";
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const rt::AssetLibrary& assets)
    : renderer_(renderer), assets_(assets) {
  SdlLibraries::ensure();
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
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderClear(renderer_);
}

void SdlRenderer::present() {
  SDL_RenderPresent(renderer_);
  evict(images_);
  evict(texts_);
  ++frame_;
}

template <class Map>
void SdlRenderer::evict(Map& map) {
  std::uint64_t pixels = 0;
  for (const auto& [key, c] : map)
    pixels += static_cast<std::uint64_t>(c.w) * static_cast<std::uint64_t>(c.h);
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

const std::string* SdlRenderer::svgSource(const std::string& name) {
  auto it = svg_.find(name);
  if (it == svg_.end()) {
    std::ifstream in(assets_.artFile(name), std::ios::binary);
    if (!in) return nullptr;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    it = svg_.emplace(name, std::move(text)).first;
  }
  return &it->second;
}

SdlRenderer::Cached* SdlRenderer::image(const std::string& name, int w, int h) {
  auto key = std::make_tuple(name, w, h);
  auto it = images_.find(key);
  if (it == images_.end()) {
    Cached c;
    c.w = w;
    c.h = h;
    ++imageLoads_;
    const std::string* src = svgSource(name);
    // The loader leaks a little on input that is not an SVG at all; such a file is known bad.
    if (src && src->find("<svg") == std::string::npos) {
      reportOnce("not an SVG picture: " + assets_.artFile(name).string());
    } else if (src) {
      // The loader keeps the art's own proportions and fits inside the size given, which would
      // leave one axis short (and blurred when stretched) whenever the art is drawn at other
      // proportions than its own. So ask for one axis, and for the other if that came short:
      // the raster then covers w x h and is only ever shrunk on the screen.
      auto load = [&](int lw, int lh) {
        RWopsPtr rw(SDL_RWFromConstMem(src->data(), static_cast<int>(src->size())));
        return SurfacePtr(rw ? IMG_LoadSizedSVG_RW(rw.get(), lw, lh) : nullptr);
      };
      SurfacePtr surface = load(w, 0);
      if (surface && surface->h < h) surface = load(0, h);
      if (surface) c.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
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

void SdlRenderer::drawImage(const std::string& name, const rt::Rect& dest, double alpha) {
  if (alpha <= 0 || dest.w == 0 || dest.h == 0) return;
  Cached* c = image(name, pixelSize(dest.w, sx_), pixelSize(dest.h, sy_));
  if (!c->texture) return;
  SDL_SetTextureAlphaMod(c->texture.get(), alphaByte(alpha));
  SDL_FRect r = pixelRect(dest, sx_, sy_);
  SDL_RenderCopyF(renderer_, c->texture.get(), nullptr, &r);
}

void SdlRenderer::fillRect(const rt::Rect& dest, rt::Color color, double alpha) {
  std::uint8_t a = alphaByte(alpha * color.a / 255.0);
  if (a == 0 || dest.w <= 0 || dest.h <= 0) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, a);
  SDL_FRect r = pixelRect(dest, sx_, sy_);
  SDL_RenderFillRectF(renderer_, &r);
}

void SdlRenderer::drawMesh(const std::string& name, double pixelW, double pixelH,
                           const std::vector<rt::MeshVertex>& vertices, const std::vector<int>& indices,
                           double alpha) {
  std::uint8_t a = alphaByte(alpha);
  if (a == 0 || vertices.empty() || indices.size() < 3) return;
  Cached* c = image(name, pixelSize(pixelW, sx_), pixelSize(pixelH, sy_));
  if (!c->texture) return;
  std::vector<SDL_Vertex> v;
  v.reserve(vertices.size());
  for (const auto& p : vertices)
    v.push_back(
        {{static_cast<float>(p.x * sx_), static_cast<float>(p.y * sy_)}, {255, 255, 255, a}, {p.u, p.v}});
  // The vertex colour carries the alpha here; a mod left on the shared texture would apply twice.
  SDL_SetTextureAlphaMod(c->texture.get(), 255);
  std::size_t count = indices.size() - indices.size() % 3;
  SDL_RenderGeometry(renderer_, c->texture.get(), v.data(), static_cast<int>(v.size()), indices.data(),
                     static_cast<int>(count));
}

TTF_Font* SdlRenderer::font(bool bold, bool underline, int pixels) {
  auto key = std::make_tuple(bold, underline, pixels);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  // Fonts are only needed while a text texture is made; a tween of a text's scale must not
  // keep one open per size.
  if (fonts_.size() >= 32) fonts_.clear();
  std::filesystem::path file = assets_.fontFile(bold);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) file = fallbackFont(bold);
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixels);
  if (f == nullptr) {
    reportOnce(sdlError("cannot open font " + file.string()));
    return nullptr;
  }
  if (underline) TTF_SetFontStyle(f, TTF_STYLE_UNDERLINE);
  fonts_.emplace(key, FontPtr(f));
  return f;
}

void SdlRenderer::drawText(const rt::TextDraw& d) {
  if (d.text == nullptr || d.format == nullptr || d.alpha <= 0) return;
  const rt::TextFormat& fmt = *d.format;
  const rt::Rect& box = d.box;
  if (d.background) fillRect(box, d.backgroundColor, d.alpha);

  // Texture pixels per local text unit: the font is rasterised for the vertical scale, and the
  // texture is stretched horizontally when the stage or the field is scaled unevenly.
  double kx = std::abs(d.scaleX) * sx_, ky = std::abs(d.scaleY) * sy_;
  int fontPixels = static_cast<int>(std::lround(fmt.size * ky));
  if (!d.text->empty() && fontPixels >= 1 && fontPixels <= 2000 && kx > 0) {
    double localW = std::abs(d.scaleX) > 0 ? box.w / std::abs(d.scaleX) : 0;
    int wrapPixels = d.wordWrap ? std::max(1, static_cast<int>((localW - 2 * kGutter) * ky)) : 0;
    TextKey key{*d.text,     fmt.bold,    fmt.underline, fmt.center, fmt.color.r,
                fmt.color.g, fmt.color.b, fontPixels,    wrapPixels};
    auto it = texts_.find(key);
    if (it == texts_.end()) {
      Cached c;
      ++textLoads_;
      if (TTF_Font* f = font(fmt.bold, fmt.underline, fontPixels)) {
        TTF_SetFontWrappedAlign(f, fmt.center ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Color col{fmt.color.r, fmt.color.g, fmt.color.b, 255};
        SurfacePtr s(
            TTF_RenderUTF8_Blended_Wrapped(f, d.text->c_str(), col, static_cast<std::uint32_t>(wrapPixels)));
        if (s) {
          c.texture.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
          c.w = s->w;
          c.h = s->h;
        }
        if (c.texture) {
          SDL_SetTextureBlendMode(c.texture.get(), SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(c.texture.get(), SDL_ScaleModeLinear);
        }
      }
      it = texts_.emplace(std::move(key), std::move(c)).first;
    }
    Cached& c = it->second;
    c.lastUsed = frame_;
    if (c.texture) {
      SDL_SetTextureAlphaMod(c.texture.get(), alphaByte(d.alpha * fmt.color.a / 255.0));
      double boxX = box.x * sx_, boxY = box.y * sy_, boxW = box.w * sx_, boxH = box.h * sy_;
      double w = c.w * kx / ky, h = c.h;
      double x = fmt.center ? boxX + (boxW - w) / 2 : boxX + kGutter * kx;
      SDL_FRect dst{static_cast<float>(x), static_cast<float>(boxY + kGutter * ky), static_cast<float>(w),
                    static_cast<float>(h)};
      // A text field shows only what lies inside its box.
      SDL_Rect clip{static_cast<int>(std::floor(boxX)), static_cast<int>(std::floor(boxY)),
                    static_cast<int>(std::ceil(boxX + boxW) - std::floor(boxX)),
                    static_cast<int>(std::ceil(boxY + boxH) - std::floor(boxY))};
      if (clip.w > 0 && clip.h > 0) {
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_RenderCopyF(renderer_, c.texture.get(), nullptr, &dst);
        SDL_RenderSetClipRect(renderer_, nullptr);
      }
    }
  }

  if (d.border) {
    std::uint8_t a = alphaByte(d.alpha * d.borderColor.a / 255.0);
    if (a > 0) {
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, d.borderColor.r, d.borderColor.g, d.borderColor.b, a);
      SDL_FRect r = pixelRect(box, sx_, sy_);
      SDL_RenderDrawRectF(renderer_, &r);
    }
  }
}

}  // namespace platform
