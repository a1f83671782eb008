#pragma once

// Draws the display tree with an SDL_Renderer. The stage (design size) is stretched to the
// output on both axes; art and text are rasterised at the real pixel size they cover, so they
// stay sharp at any window size, and the results are cached so each is made once per size.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/sdl/sdl_ptrs.h"
#include "runtime/assets.h"
#include "runtime/backend.h"

namespace platform {

class SdlRenderer final : public rt::Renderer {
 public:
  SdlRenderer(SDL_Renderer* renderer, const rt::AssetLibrary& assets);
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Output pixels per design pixel, on each axis.
  void setScale(double sx, double sy);
  double scaleX() const { return sx_; }
  double scaleY() const { return sy_; }

  void clear(rt::Color color = {0, 0, 0, 255});
  // Shows the frame and drops cached textures that have not been drawn for a while.
  void present();

  void drawImage(const std::string& image, const rt::Rect& dest, double alpha) override;
  void drawText(const rt::TextDraw& text) override;
  void fillRect(const rt::Rect& dest, rt::Color color, double alpha) override;
  void drawMesh(const std::string& image, double pixelW, double pixelH,
                const std::vector<rt::MeshVertex>& vertices, const std::vector<int>& indices,
                double alpha) override;

  // Cache sizes, for tests and for keeping an eye on memory.
  std::size_t cachedImages() const { return images_.size(); }
  std::size_t cachedTexts() const { return texts_.size(); }
  std::uint64_t imageRasterisations() const { return imageLoads_; }
  std::uint64_t textRenders() const { return textLoads_; }

  // Real pixel size of a design length: rounded up so the art covers the whole area, but a
  // length that is a whole number apart from rounding noise stays that number.
  static int pixelSize(double designLength, double scale);

 private:
  struct Cached {
    TexturePtr texture;  // null when the art could not be made: not retried every frame
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
  };
  using ImageKey = std::tuple<std::string, int, int>;
  // Everything that changes the pixels of a text texture; where it is drawn does not.
  struct TextKey {
    std::string text;
    bool bold, underline, center;
    std::uint8_t r, g, b;
    int fontPixels;
    int wrapPixels;  // 0: lines break only at '\n'
    // Spelled out: the browser build's standard library has no <=> for strings.
    bool operator<(const TextKey& o) const {
      return std::tie(text, bold, underline, center, r, g, b, fontPixels, wrapPixels) <
             std::tie(o.text, o.bold, o.underline, o.center, o.r, o.g, o.b, o.fontPixels, o.wrapPixels);
    }
  };

  Cached* image(const std::string& name, int w, int h);
  const std::string* svgSource(const std::string& name);
  TTF_Font* font(bool bold, bool underline, int pixels);
  template <class Map>
  void evict(Map& map);

  SDL_Renderer* renderer_;
  const rt::AssetLibrary& assets_;
  double sx_ = 1, sy_ = 1;
  std::uint64_t frame_ = 0;
  std::uint64_t imageLoads_ = 0, textLoads_ = 0;
  std::map<std::string, std::string> svg_;  // file contents: parsed again per size, read once
  std::map<ImageKey, Cached> images_;
  std::map<TextKey, Cached> texts_;
  std::map<std::tuple<bool, bool, int>, FontPtr> fonts_;
};

}  // namespace platform
