#include "platform/sdl/blend.h"

namespace platform {

// Built for AVX2 too, where the processor has it: three times as fast.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define GRAVOK_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define GRAVOK_ROW_CLONES
#endif

namespace {

// An opaque pixel over another at a / 256 (b = 256 - a), each channel rounded.
inline std::uint32_t over256(std::uint32_t s, std::uint32_t d, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t rb = (((s & 0xff00ffu) * a + (d & 0xff00ffu) * b + 0x800080u) >> 8) & 0xff00ffu;
  const std::uint32_t g = (((s & 0xff00u) * a + (d & 0xff00u) * b + 0x8000u) >> 8) & 0xff00u;
  return 0xff000000u | rb | g;
}

// Each field widened to eight bits with its top bits repeated.
inline std::uint32_t widen565(std::uint32_t p) {
  return ((p & 0xf800u) << 8) | ((p & 0xe000u) << 3) | ((p & 0x07e0u) << 5) | ((p & 0x0600u) >> 1) |
         ((p & 0x001fu) << 3) | ((p & 0x001cu) >> 2);
}

}  // namespace

GRAVOK_ROW_CLONES
void blendRow565(const std::uint16_t* __restrict src, std::uint32_t* __restrict dst, int n,
                 std::uint8_t alpha) {
  // Most of what a frame draws is opaque tiles at full alpha: copied without the mix.
  if (alpha == 255) {
    for (int x = 0; x < n; ++x) dst[x] = 0xff000000u | widen565(src[x]);
    return;
  }
  const std::uint32_t a = alpha + (alpha >> 7u), b = 256 - a;  // over 256, so 255 is all of it
  for (int x = 0; x < n; ++x) dst[x] = over256(widen565(src[x]), dst[x], a, b);
}

GRAVOK_ROW_CLONES
void blendRow888(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n,
                 std::uint8_t alpha) {
  if (alpha == 255) {
    for (int x = 0; x < n; ++x) dst[x] = 0xff000000u | src[x];
    return;
  }
  const std::uint32_t a = alpha + (alpha >> 7u), b = 256 - a;
  for (int x = 0; x < n; ++x) dst[x] = over256(src[x], dst[x], a, b);
}

GRAVOK_ROW_CLONES
void blendRowArgb(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n,
                  std::uint8_t alpha) {
  for (int x = 0; x < n; ++x) {
    const std::uint32_t s = src[x], d = dst[x];
    // The pixel's alpha times the picture's, over 255 and rounded; so is each channel's mix.
    const std::uint32_t t = (s >> 24) * alpha + 128, a = (t + (t >> 8)) >> 8, b = 255 - a;
    const std::uint32_t rb = (s & 0xff00ffu) * a + (d & 0xff00ffu) * b + 0x800080u;
    const std::uint32_t g = (s & 0xff00u) * a + (d & 0xff00u) * b + 0x8000u;
    const std::uint32_t rbOut = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    const std::uint32_t gOut = ((g + ((g >> 8) & 0xff00u)) >> 8) & 0xff00u;
    dst[x] = 0xff000000u | rbOut | gOut;
  }
}

GRAVOK_ROW_CLONES
void fillRow(std::uint32_t color, std::uint32_t* __restrict dst, int n, std::uint8_t alpha) {
  const std::uint32_t a = alpha + (alpha >> 7u), b = 256 - a;
  for (int x = 0; x < n; ++x) dst[x] = over256(color, dst[x], a, b);
}

}  // namespace platform
