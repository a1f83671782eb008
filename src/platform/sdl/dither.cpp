#include "platform/sdl/dither.h"

#include <cstddef>

namespace platform {

void ditherTo565(const std::uint8_t* argb, int pitch, int w, int rows, int y0, std::uint16_t* out) {
  // A 5-bit level is shown as level * 255 / 31, so that is the step rounded to, a threshold at
  // a time.
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < rows; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(argb + static_cast<std::ptrdiff_t>(y) * pitch);
    const int* bayer = kBayer[(y0 + y) & 3];
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const int t = bayer[x & 3] * 16 + 8;  // a threshold in 0..255
      const int r = (static_cast<int>((p >> 16) & 0xFF) * 31 + t) / 255;
      const int g = (static_cast<int>((p >> 8) & 0xFF) * 63 + t) / 255;
      const int b = (static_cast<int>(p & 0xFF) * 31 + t) / 255;
      out[static_cast<std::ptrdiff_t>(y) * w + x] = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
    }
  }
}

}  // namespace platform
