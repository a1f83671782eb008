/*
 * Plain loops over rows of 32-bit pixels, independent of one another and holding no state. The
 * scans that take a mask test pixels as whole 32-bit values, so the mask must be in that layout;
 * allOpaque() and unpremultiply() expect alpha in the top byte and pixels packed without gaps.
 */
#include "platform/sdl/pixels.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

namespace platform {

namespace {

const std::uint32_t* row32(const void* pixels, int pitch, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
}

}  // namespace

bool opaqueRows(const void* pixels, int pitch, int w, int rows, std::uint32_t alphaMask) {
  if (alphaMask == 0) return false;
  for (int y = 0; y < rows; ++y) {
    const std::uint32_t* row = row32(pixels, pitch, y);
    for (int x = 0; x < w; ++x)
      if ((row[x] & alphaMask) != alphaMask) return false;
  }
  return true;
}

PixelRect shownPart(const void* pixels, int pitch, int w, int h, std::uint32_t alphaMask) {
  if (alphaMask == 0) return {0, 0, w, h};
  // Starts inside out, so the first shown pixel sets every bound; x1 still at -1 afterwards means
  // none was found.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = row32(pixels, pitch, y);
    for (int x = 0; x < w; ++x)
      if (row[x] & alphaMask) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = y;
      }
  }
  if (x1 < 0) return {};
  // A single shown pixel at (5, 0) of a 10 x 10 picture gives {4, 0, 3, 2}: there is no room for a
  // margin above it.
  x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
  x1 = std::min(w - 1, x1 + 1), y1 = std::min(h - 1, y1 + 1);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void shownSpans(const void* pixels, int pitch, int w, int h, std::uint32_t alphaMask,
                std::vector<std::uint16_t>& spans) {
  // Zeroed up front, so rows skipped below read 0 and 0.
  spans.assign(2 * static_cast<std::size_t>(std::max(h, 0)), 0);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = row32(pixels, pitch, y);
    int x0 = 0, x1 = w;
    while (x0 < w && (row[x0] & alphaMask) == 0) ++x0;
    // Past this point the row has a shown pixel, which is what stops the backward scan.
    if (x0 == w) continue;
    while ((row[x1 - 1] & alphaMask) == 0) --x1;
    spans[2 * static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(x0);
    spans[2 * static_cast<std::size_t>(y) + 1] = static_cast<std::uint16_t>(x1);
  }
}

bool allOpaque(const std::uint32_t* argb, std::size_t n) {
  return std::all_of(argb, argb + n, [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

void unpremultiply(std::uint32_t* argb, std::size_t n) {
  for (std::uint32_t& p : std::span(argb, n)) {
    const std::uint32_t a = p >> 24;
    if (a == 0 || a == 0xFF) continue;
    // Adding a / 2 rounds to nearest: 64 at alpha 128 becomes 16384 / 128 = 128. A colour larger
    // than its alpha would pass 255 and spill into the next channel, hence the cap.
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
  }
}

void swapRedBlue(void* pixels, int pitch, int w, int h) {
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < w; ++x) std::swap(row[4 * x], row[4 * x + 2]);
  }
}

}  // namespace platform
