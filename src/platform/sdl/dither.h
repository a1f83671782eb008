#pragma once

// A picture held at 16 bits a pixel: half the memory of 32, and on a software window no
// slower to copy. An ordered dither keeps its gradients from banding.

#include <cstdint>

namespace platform {

// `rows` rows of `w` ARGB8888 pixels (`pitch` bytes apart) to RGB565, `w` to a row in `out`.
// The dither is tied to the picture's own pixel grid, rows counted from `y0`, so that bands
// made one at a time join without a seam.
void ditherTo565(const std::uint8_t* argb, int pitch, int w, int rows, int y0, std::uint16_t* out);

}  // namespace platform
