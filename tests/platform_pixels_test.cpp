// The renderer's work on pixels in memory: fading rows into a software window's pixels, the
// 16-bit dither of a screen's picture, and the scans of a raster (opaque, the part that shows,
// colours divided back by their alpha).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sdl/blend.h"
#include "platform/sdl/dither.h"
#include "platform/sdl/pixels.h"
#include "platform/sdl/row_split.h"

namespace {

using platform::PixelRect;

int channel(std::uint32_t p, int shift) {
  return static_cast<int>((p >> shift) & 0xFF);
}

// ---- Blended rows

// A 5- or 6-bit field widened to eight bits as SDL shows it.
int widen(int v, int bits) {
  return (v << (8 - bits)) | (v >> (2 * bits - 8));
}

TEST(BlendRows, FullAlphaCopiesNoneKeepsTheGroundAndBetweenIsWithinAStepOfTheMix) {
  struct Case {
    std::uint16_t src565;
    std::uint32_t src888, dst;
    std::uint8_t alpha;
  };
  const Case cases[] = {
      {0xF800, 0x00FF0000, 0xFF0000FF, 255},  // red over blue, copied
      {0x07E0, 0x0000FF00, 0xFF123456, 0},    // the ground stays
      {0x001F, 0x000000FF, 0xFFFFFFFF, 128}, {0xFFFF, 0x00FFFFFF, 0xFF000000, 1},
      {0x8410, 0x00808080, 0xFF204060, 200}, {0x0000, 0x00000000, 0xFFFFFFFF, 254},
  };
  for (const Case& c : cases) {
    const int s565[3] = {widen(c.src565 >> 11, 5), widen((c.src565 >> 5) & 0x3F, 6),
                         widen(c.src565 & 0x1F, 5)};
    const int s888[3] = {channel(c.src888, 16), channel(c.src888, 8), channel(c.src888, 0)};
    std::uint32_t out565 = c.dst, out888 = c.dst;
    platform::blendRow565(&c.src565, &out565, 1, c.alpha);
    platform::blendRow888(&c.src888, &out888, 1, c.alpha);
    EXPECT_EQ(out565 >> 24, 0xFFu);
    EXPECT_EQ(out888 >> 24, 0xFFu);
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k, d = channel(c.dst, shift);
      auto mix = [&](int s) { return (s * c.alpha + d * (255 - c.alpha)) / 255.0; };
      if (c.alpha == 255 || c.alpha == 0) {
        EXPECT_EQ(channel(out565, shift), c.alpha ? s565[k] : d) << k;
        EXPECT_EQ(channel(out888, shift), c.alpha ? s888[k] : d) << k;
      } else {
        EXPECT_LE(std::abs(channel(out565, shift) - mix(s565[k])), 1.0) << k << " alpha " << int{c.alpha};
        EXPECT_LE(std::abs(channel(out888, shift) - mix(s888[k])), 1.0) << k << " alpha " << int{c.alpha};
      }
    }
  }
}

TEST(BlendRows, ATranslucentPixelShowsAtItsOwnAlphaTimesThePictures) {
  // A figure's edge, its shadow, a glow: each pixel at its own alpha, the picture fading or not.
  struct Case {
    std::uint32_t src, dst;
    std::uint8_t alpha;
  };
  const Case cases[] = {
      {0xFFFF0000, 0xFF0000FF, 255},  // opaque, at full alpha: copied
      {0x00FFFFFF, 0xFF123456, 255},  // a transparent margin: the ground stays
      {0xFFFFFFFF, 0xFF123456, 0},    // nothing of a picture at alpha 0
      {0x80FFFFFF, 0xFF000000, 255}, {0x80FFFFFF, 0xFF000000, 128}, {0x52102030, 0xFFF0E0D0, 241},
      {0xC0808080, 0xFF204060, 200}, {0x01FFFFFF, 0xFF000000, 254}, {0xFE000000, 0xFFFFFFFF, 1},
  };
  for (const Case& c : cases) {
    std::uint32_t out = c.dst;
    platform::blendRowArgb(&c.src, &out, 1, c.alpha);
    EXPECT_EQ(out >> 24, 0xFFu);
    const double a = (c.src >> 24) * c.alpha / (255.0 * 255.0);
    for (int shift : {16, 8, 0}) {
      const int s = channel(c.src, shift), d = channel(c.dst, shift);
      if (a == 1 || a == 0)
        EXPECT_EQ(channel(out, shift), a == 1 ? s : d)
            << std::hex << c.src << " at " << std::dec << int{c.alpha};
      else
        EXPECT_LE(std::abs(channel(out, shift) - (s * a + d * (1 - a))), 1.0)
            << std::hex << c.src << " over " << c.dst << " at " << std::dec << int{c.alpha};
    }
  }
}

TEST(BlendRows, OnlyTheRowsOwnPixelsAreWritten) {
  // Long enough for a vectorised loop and a tail.
  const int n = 37;
  std::vector<std::uint16_t> src565(n, 0xFFFF);
  std::vector<std::uint32_t> src888(n, 0x00FFFFFF);
  std::vector<std::uint32_t> srcArgb(n, 0xFFFFFFFF);
  std::vector<std::uint32_t> a(n + 3, 0x11223344), b(n + 3, 0x11223344), c(n + 3, 0x11223344);
  platform::blendRow565(src565.data(), a.data(), n, 255);
  platform::blendRow888(src888.data(), b.data(), n, 255);
  platform::blendRowArgb(srcArgb.data(), c.data(), n, 255);
  for (int x = 0; x < n + 3; ++x) {
    const std::uint32_t want = x < n ? 0xFFFFFFFFu : 0x11223344u;
    EXPECT_EQ(a[static_cast<std::size_t>(x)], want) << x;
    EXPECT_EQ(b[static_cast<std::size_t>(x)], want) << x;
    EXPECT_EQ(c[static_cast<std::size_t>(x)], want) << x;
  }
}

TEST(RowSplit, EveryRowIsWorkedOnceInContiguousPartsSplitAfterSplit) {
  // Splits one after another on the same helpers, as a fade's frames make them: each row of
  // each split exactly once, in parts of at least kMinRows rows, none lost between.
  for (const int helpers : {0, 1, 3}) {
    platform::RowSplit split(helpers);
    for (const int rows :
         {0, 1, platform::RowSplit::kMinRows - 1, 2 * platform::RowSplit::kMinRows, 500, 1441}) {
      for (int round = 0; round < 50; ++round) {
        std::vector<std::atomic<int>> worked(static_cast<std::size_t>(rows));
        std::atomic<int> parts{0}, badParts{0};
        auto work = [&](int y0, int y1) {
          ++parts;
          if (y0 >= y1 || y1 > rows || y1 - y0 < std::min(rows, platform::RowSplit::kMinRows)) ++badParts;
          for (int y = y0; y < y1; ++y) ++worked[static_cast<std::size_t>(y)];
        };
        split.run(rows, work);
        int wrong = 0;
        for (const auto& w : worked) wrong += w.load() != 1;
        ASSERT_EQ(wrong, 0) << rows << " rows, " << helpers << " helpers, round " << round;
        EXPECT_EQ(badParts.load(), 0);
        EXPECT_LE(parts.load(), std::max(1, std::min(platform::RowSplit::kPartsPerThread * (helpers + 1),
                                                     rows / platform::RowSplit::kMinRows)));
        if (helpers == 0) {
          EXPECT_LE(parts.load(), 1);  // no threads: all of it at once, as before
        }
      }
    }
  }
}

// ---- The 16-bit dither

std::vector<std::uint16_t> dither(const std::vector<std::uint32_t>& argb, int w, int rows, int y0) {
  std::vector<std::uint16_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows));
  platform::ditherTo565(reinterpret_cast<const std::uint8_t*>(argb.data()), w * 4, w, rows, y0, out.data());
  return out;
}

TEST(Dither565, EachChannelGoesToItsOwnFieldAndTheEndsAreExact) {
  struct Case {
    std::uint32_t argb;
    std::uint16_t want;
  };
  const Case cases[] = {{0xFF000000, 0x0000}, {0xFFFFFFFF, 0xFFFF}, {0xFFFF0000, 0xF800},
                        {0xFF00FF00, 0x07E0}, {0xFF0000FF, 0x001F}, {0x00FFFFFF, 0xFFFF}};
  for (const Case& c : cases) {
    const std::vector<std::uint16_t> out = dither(std::vector<std::uint32_t>(16, c.argb), 4, 4, 0);
    for (std::uint16_t p : out) EXPECT_EQ(p, c.want) << std::hex << c.argb;
  }
}

TEST(Dither565, EveryFourByFourPatchKeepsTheColourOnAverage) {
  for (int v = 0; v < 256; ++v) {
    const std::uint32_t grey = 0xFF000000u | static_cast<std::uint32_t>(v * 0x010101);
    const std::vector<std::uint16_t> out = dither(std::vector<std::uint32_t>(16, grey), 4, 4, 0);
    double r = 0, g = 0;
    for (std::uint16_t p : out) {
      r += (p >> 11) * 255.0 / 31 / 16;
      g += ((p >> 5) & 0x3F) * 255.0 / 63 / 16;
    }
    EXPECT_LE(std::abs(r - v), 0.5) << v;
    EXPECT_LE(std::abs(g - v), 0.5) << v;
  }
}

TEST(Dither565, BandsMadeOneAtATimeJoinWithoutASeam) {
  const int w = 7, h = 13;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 37) % 256 * 0x010203u % 0x1000000u);
  const std::vector<std::uint16_t> whole = dither(picture, w, h, 0);
  for (int rows : {1, 2, 3, 5, 13}) {
    for (int y0 = 0; y0 < h; y0 += rows) {
      const int n = std::min(rows, h - y0);
      const std::vector<std::uint32_t> band(picture.begin() + y0 * w, picture.begin() + (y0 + n) * w);
      const std::vector<std::uint16_t> out = dither(band, w, n, y0);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.begin() + y0 * w)) << rows << " rows from " << y0;
    }
  }
}

// ---- Scans of a raster

constexpr std::uint32_t kAlpha = 0xFF000000u;

// A w x h picture, `pad` unused pixels at the end of each row (their alpha set, to be ignored),
// with the given pixels set to `value`.
struct Raster {
  Raster(int w, int h, int pad = 0) : w(w), h(h), stride(w + pad), px(static_cast<std::size_t>(stride) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = w; x < stride; ++x) at(x, y) = kAlpha;
  }
  std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * stride + x]; }
  int pitch() const { return stride * 4; }
  int w, h, stride;
  std::vector<std::uint32_t> px;
};

TEST(RasterScan, TheShownPartIsWhatShowsWithAPixelsMarginWhereThereIsRoom) {
  struct Dot {
    int x, y;
  };
  struct Case {
    const char* what;
    std::vector<Dot> dots;
    PixelRect want;
  };
  const Case cases[] = {
      {"nothing", {}, {0, 0, 0, 0}},
      {"a pixel inside", {{3, 2}}, {2, 1, 3, 3}},
      {"a pixel in a corner", {{0, 0}}, {0, 0, 2, 2}},
      {"the far corner", {{7, 4}}, {6, 3, 2, 2}},
      {"two apart", {{1, 3}, {5, 1}}, {0, 0, 7, 5}},
      {"all the corners", {{0, 0}, {7, 4}}, {0, 0, 8, 5}},
  };
  for (const Case& c : cases) {
    Raster r(8, 5, 3);
    for (const Dot& d : c.dots) r.at(d.x, d.y) = 0x01000000u;  // barely there still shows
    EXPECT_EQ(platform::shownPart(r.px.data(), r.pitch(), r.w, r.h, kAlpha), c.want) << c.what;
  }
  Raster none(8, 5);
  EXPECT_EQ(platform::shownPart(none.px.data(), none.pitch(), 8, 5, 0), (PixelRect{0, 0, 8, 5}))
      << "without alpha all of it shows";
}

TEST(RasterScan, EachRowsSpanRunsFromItsFirstShownPixelToPastItsLast) {
  Raster r(8, 5, 3);                       // the opaque padding past each row's 8 pixels must not count
  r.at(0, 1) = 0x01000000u;                // barely there still shows
  r.at(3, 2) = r.at(4, 2) = 0x80FFFFFFu;   // a run inside
  r.at(0, 3) = r.at(7, 3) = 0xFF000000u;   // both ends, a gap between them counted
  r.at(7, 4) = 0x00FFFFFFu;                // a colour with no alpha shows nothing
  std::vector<std::uint16_t> spans{9, 9};  // whatever was there before goes
  platform::shownSpans(r.px.data(), r.pitch(), r.w, r.h, kAlpha, spans);
  EXPECT_EQ(spans, (std::vector<std::uint16_t>{0, 0, 0, 1, 3, 5, 0, 8, 0, 0}));
}

TEST(RasterScan, OpaqueOnlyWhenEveryPixelOfTheRowsAskedForIs) {
  Raster r(4, 3, 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) r.at(x, y) = 0xFF102030u;
  EXPECT_TRUE(platform::opaqueRows(r.px.data(), r.pitch(), 4, 3, kAlpha));
  EXPECT_FALSE(platform::opaqueRows(r.px.data(), r.pitch(), 4, 3, 0)) << "no alpha: not known to be opaque";
  r.at(3, 2) = 0xFE102030u;
  EXPECT_FALSE(platform::opaqueRows(r.px.data(), r.pitch(), 4, 3, kAlpha));
  EXPECT_TRUE(platform::opaqueRows(r.px.data(), r.pitch(), 4, 2, kAlpha)) << "the last row is not asked for";
  EXPECT_FALSE(platform::allOpaque(r.px.data(), r.px.size()));
  r.at(3, 2) = 0xFF000000u;
  EXPECT_TRUE(platform::allOpaque(r.px.data(), r.px.size()));
}

TEST(RasterScan, PremultipliedColoursAreDividedBackByTheirAlpha) {
  struct Case {
    std::uint32_t in, want;
  };
  const Case cases[] = {
      {0x00000000, 0x00000000},  // transparent stays
      {0x00102030, 0x00102030},
      {0xFF102030, 0xFF102030},  // opaque stays
      {0x80404040, 0x80808080},  // half: twice as bright
      {0x80000080, 0x000000FF | 0x80000000u},
      {0x40FF0010, 0x40FF0040},  // brighter than its alpha allows: held at 255
      {0x01010000, 0x01FF0000},
  };
  for (const Case& c : cases) {
    std::uint32_t p = c.in;
    platform::unpremultiply(&p, 1);
    EXPECT_EQ(p, c.want) << std::hex << c.in;
  }
}

TEST(RasterScan, RedAndBlueSwapInPlaceAndBack) {
  Raster r(3, 2, 1);
  r.at(0, 0) = 0x11223344u;
  r.at(2, 1) = 0xAABBCCDDu;
  platform::swapRedBlue(r.px.data(), r.pitch(), 3, 2);
  EXPECT_EQ(r.at(0, 0), 0x11443322u);
  EXPECT_EQ(r.at(2, 1), 0xAADDCCBBu);
  EXPECT_EQ(r.at(3, 0), kAlpha) << "the padding is left alone";
  platform::swapRedBlue(r.px.data(), r.pitch(), 3, 2);
  EXPECT_EQ(r.at(0, 0), 0x11223344u);
}

}  // namespace
