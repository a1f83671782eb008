#pragma once

// Scans and in-place changes of 32-bit pixels in memory (a surface's rows, `pitch` bytes apart):
// whether a picture is opaque, the part of it that shows, its byte order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// Whether the first `w` pixels of each of the first `rows` rows have every bit of `alphaMask`
// set; false for a mask of 0 (no alpha: not known to be opaque).
bool opaqueRows(const void* pixels, int pitch, int w, int rows, std::uint32_t alphaMask);

// The smallest part of a w x h picture outside which every pixel is transparent (no bit of
// `alphaMask` set), with a pixel's transparent margin kept where there is room (so a stretched
// picture still fades out at its edges); empty when nothing shows at all, and all of it for a
// mask of 0.
PixelRect shownPart(const void* pixels, int pitch, int w, int h, std::uint32_t alphaMask);

// Where each row of a w x h picture shows, two to a row in `spans`: its first pixel with a bit
// of `alphaMask` set, and the one past its last (0 and 0 where nothing shows). Widths up to
// 65535.
void shownSpans(const void* pixels, int pitch, int w, int h, std::uint32_t alphaMask,
                std::vector<std::uint16_t>& spans);

// Whether each of `n` ARGB8888 pixels has an alpha of 255.
bool allOpaque(const std::uint32_t* argb, std::size_t n);
// ARGB8888 colours multiplied by their alpha (as drawing into a transparent picture leaves
// them) divided back, rounded; fully transparent and opaque pixels stay as they are.
void unpremultiply(std::uint32_t* argb, std::size_t n);

// Swaps the first and third byte of every pixel: R, G, B, A bytes become B, G, R, A and back.
void swapRedBlue(void* pixels, int pitch, int w, int h);

}  // namespace platform
