#pragma once

// An image in memory that the SDL renderer draws into with SDL's software renderer: no
// display and no video device needed. Screenshots are made with it, and the tests look at
// its pixels. This header stays free of SDL.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/assets.h"
#include "runtime/backend.h"

namespace platform {

class SdlRenderer;

struct RenderStats {
  std::size_t cachedImages = 0, cachedTexts = 0;
  std::uint64_t imageRasterisations = 0, textRenders = 0;
  std::uint64_t layerRedraws = 0;        // pictures of cached layers made
  std::uint64_t imageTexturePixels = 0;  // what the art's textures hold
};

class Canvas {
 public:
  // Throws std::runtime_error when SDL cannot make the image.
  Canvas(const rt::AssetLibrary& assets, int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const;
  int height() const;
  void setScale(double sx, double sy);
  void clear(rt::Color color = {0, 0, 0, 255});
  rt::Renderer& renderer();
  // Finishes the frame: every drawing call so far is in the pixels afterwards.
  void endFrame();
  rt::Color pixel(int x, int y) const;
  bool savePng(const std::filesystem::path& file, std::string& error) const;
  RenderStats stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
