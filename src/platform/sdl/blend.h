#pragma once

// Rows of an opaque picture blended over a software window's 32-bit pixels at an alpha, within
// one step of SDL's own blend: SDL's generic path for this is several times slower, and a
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

}  // namespace platform
