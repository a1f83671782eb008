#pragma once

// Rows of a picture blended over a software window's 32-bit pixels at an alpha, within one or
// two steps of SDL's own blend: SDL's paths for this are several to ten times slower, and a
// fade's whole cost on such a window is here.

#include <cstdint>

namespace platform {

// 16-bit (RGB565) pixels over `n` 32-bit ones at `alpha` (255: copied, each field widened to
// eight bits with its top bits repeated, as SDL does). The result's alpha byte is 0xff.
void blendRow565(const std::uint16_t* __restrict src, std::uint32_t* __restrict dst, int n,
                 std::uint8_t alpha);
// The same for 32-bit pixels whose alpha byte is unused.
void blendRow888(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n,
                 std::uint8_t alpha);
// ARGB8888 pixels, each at its own alpha (not premultiplied) times `alpha`.
void blendRowArgb(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n,
                  std::uint8_t alpha);
// One colour (its alpha byte unused) over `n` 32-bit pixels at `alpha`.
void fillRow(std::uint32_t color, std::uint32_t* __restrict dst, int n, std::uint8_t alpha);

}  // namespace platform
