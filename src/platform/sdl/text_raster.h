#pragma once

// Text made into pixels with SDL_ttf, and what a text's pixels depend on (the key its texture is
// cached by).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/sdl/sdl_ptrs.h"
#include "runtime/assets.h"

namespace platform {

// Everything that changes the pixels of a text texture; where it is drawn does not. Looked up
// through a view of the text, so that drawing a long text allocates nothing.
template <class Text>
struct BasicTextKey {
  Text text;
  bool bold, underline, center;
  std::uint8_t r, g, b;
  int fontPixels;
  int wrapPixels;  // 0: lines break only at '\n'
  // Widened by this much (in 1/1024ths; 1024: not at all) where the stage is stretched unevenly:
  // made so once, the texture is then copied pixel for pixel, so that drawing a part of it
  // again (where something beneath changed) gives the very pixels drawing it whole gives.
  int stretch;
  auto tie() const {
    return std::tie(text, bold, underline, center, r, g, b, fontPixels, wrapPixels, stretch);
  }
};
using TextKey = BasicTextKey<std::string>;
using TextKeyView = BasicTextKey<std::string_view>;
// Spelled out: the browser build's standard library has no <=> for strings.
struct TextKeyLess {
  using is_transparent = void;
  static auto view(const TextKey& k) {
    return TextKeyView{k.text, k.bold, k.underline,  k.center,     k.r,
                       k.g,    k.b,    k.fontPixels, k.wrapPixels, k.stretch};
  }
  static const TextKeyView& view(const TextKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a).tie() < view(b).tie();
  }
};
inline TextKey ownedKey(const TextKeyView& k) {
  return TextKey{std::string(k.text), k.bold,       k.underline, k.center, k.r, k.g, k.b,
                 k.fontPixels,        k.wrapPixels, k.stretch};
}

class TextRaster {
 public:
  explicit TextRaster(const rt::AssetLibrary& assets) : assets_(assets) {}
  // `text` (the characters of `key.text`) as `key` says, opaque colour over transparent; null
  // when it cannot be made (the reason reported once).
  SurfacePtr render(const std::string& text, const TextKeyView& key);

 private:
  TTF_Font* font(bool bold, bool underline, int pixels);

  const rt::AssetLibrary& assets_;
  struct OpenFont {
    FontPtr font;
    int pixels;  // the size it is set to now
    int style;
  };
  std::map<bool, OpenFont> fonts_;  // by bold
};

}  // namespace platform
