#include "platform/sdl/text_raster.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/sdl/report_once.h"

namespace platform {

namespace {

std::filesystem::path fallbackFont(bool bold) {
  return bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
              : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
}

}  // namespace

TTF_Font* TextRaster::font(bool bold, bool underline, int pixels) {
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

SurfacePtr TextRaster::render(const std::string& text, const TextKeyView& key) {
  TTF_Font* f = font(key.bold, key.underline, key.fontPixels);
  if (!f) return nullptr;
  TTF_SetFontWrappedAlign(f, key.center ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Color col{key.r, key.g, key.b, 255};
  SurfacePtr s(
      TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), col, static_cast<std::uint32_t>(key.wrapPixels)));
  if (s && key.stretch != 1024) {
    const int wide = std::max(1, static_cast<int>(std::lround(s->w * key.stretch / 1024.0)));
    SurfacePtr widened(SDL_CreateRGBSurfaceWithFormat(0, wide, s->h, 32, s->format->format));
    // Not drawn at all rather than drawn at the wrong width when it cannot be made.
    const bool made = widened && SDL_SoftStretchLinear(s.get(), nullptr, widened.get(), nullptr) == 0;
    s = made ? std::move(widened) : nullptr;
  }
  return s;
}

}  // namespace platform
