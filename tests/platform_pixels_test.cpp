// The renderer's work on pixels in memory: fading rows and meshes into a software window's
// pixels, the 16-bit dither of a screen's picture, and the scans of a raster (opaque, the part that shows,
// colours divided back by their alpha).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/blend.h"
#include "platform/sdl/dither.h"
#include "platform/sdl/mesh_raster.h"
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

// ---- Meshes

// A panel's grid as the title turns it: (n + 1)^2 vertices over a quad in perspective (its top
// edge shorter, its rows closer together at the top, nothing on whole pixels), two triangles a
// cell.
struct Grid {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};
Grid turnedPanel(int n) {
  Grid g;
  for (int row = 0; row <= n; ++row)
    for (int col = 0; col <= n; ++col) {
      const float u = static_cast<float>(col) / n, v = static_cast<float>(row) / n;
      const float narrow = 0.3f * (1 - v), y = 3.37f + 52.9f * (v * v * 0.4f + v * 0.6f) + 4.1f * u;
      g.vertices.push_back(
          {{4.61f + 71.3f * (narrow / 2 + u * (1 - narrow)), y}, {255, 255, 255, 255}, {u, v}});
    }
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      const int a = row * (n + 1) + col, b = a + 1, c = a + n + 1, d = c + 1;
      g.indices.insert(g.indices.end(), {a, b, d, a, d, c});
    }
  return g;
}

// Where a pixel's centre lies against a triangle: inside it by `margin` at least (or, with a
// negative margin, no further than that outside it).
bool inside(const SDL_Vertex* t[3], double x, double y, double margin) {
  double area = 0, e[3];
  for (int k = 0; k < 3; ++k) {
    const SDL_FPoint& a = t[k]->position;
    const SDL_FPoint& b = t[(k + 1) % 3]->position;
    e[k] = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    e[k] /= std::hypot(b.x - a.x, b.y - a.y);
    area += e[k];
  }
  const double sign = area >= 0 ? 1 : -1;
  return std::all_of(e, e + 3, [&](double d) { return d * sign >= margin; });
}

TEST(MeshRows, EveryPixelOfAGridIsDrawnOnceWithoutGapsHoweverItsRowsAreSplitAndOnlyWithinItsClip) {
  // A grey picture at half alpha over black: a pixel drawn twice (a seam where triangles meet)
  // comes out brighter than the rest, one left out stays black.
  constexpr int W = 90, H = 70;
  const Grid g = turnedPanel(12);
  const std::vector<std::uint32_t> grey(16 * 16, 0xff808080u);
  const platform::MeshPicture picture{reinterpret_cast<const std::uint8_t*>(grey.data()), 16 * 4,
                                      SDL_PIXELFORMAT_ARGB8888, 16, 16};
  auto draw = [&](const SDL_Rect& within, int band) {
    std::vector<std::uint32_t> out(W * H, 0xff000000u);
    for (int y = 0; y < H; y += band)
      platform::drawMeshRows(picture, g.vertices.data(), g.indices.data(), static_cast<int>(g.indices.size()),
                             128, out.data(), W * 4, within, y, std::min(H, y + band));
    return out;
  };
  const std::vector<std::uint32_t> whole = draw({0, 0, W, H}, H);
  std::uint32_t once = 0xff000000u;
  platform::blendRowArgb(&grey[0], &once, 1, 128);
  int drawn = 0, gaps = 0, twice = 0, outside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint32_t p = whole[static_cast<std::size_t>(y * W + x)];
      bool in = false, near = false;
      for (std::size_t t = 0; t < g.indices.size(); t += 3) {
        const SDL_Vertex* tri[3] = {&g.vertices[static_cast<std::size_t>(g.indices[t])],
                                    &g.vertices[static_cast<std::size_t>(g.indices[t + 1])],
                                    &g.vertices[static_cast<std::size_t>(g.indices[t + 2])]};
        in = in || inside(tri, x + 0.5, y + 0.5, 1e-3);
        near = near || inside(tri, x + 0.5, y + 0.5, -1e-3);
      }
      drawn += p == once;
      gaps += in && p != once;
      twice += p != once && p != 0xff000000u;
      outside += !near && p != 0xff000000u;
    }
  EXPECT_GT(drawn, 2500);
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(outside, 0);
  for (const int band : {1, 7, 32}) EXPECT_EQ(draw({0, 0, W, H}, band), whole) << "rows in bands of " << band;
  const SDL_Rect clip{11, 9, 50, 40};
  const std::vector<std::uint32_t> clipped = draw(clip, 7);
  int wrong = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool in = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
      const std::size_t i = static_cast<std::size_t>(y * W + x);
      wrong += clipped[i] != (in ? whole[i] : 0xff000000u);
    }
  EXPECT_EQ(wrong, 0);
}

TEST(MeshRows, ATriangleReachingFarPastTheWindowFillsItAndOneNotANumberDrawsNothing) {
  // A pose close to the viewer throws vertices far off the window.
  constexpr int W = 40, H = 30;
  const std::uint32_t grey = 0xff808080u;
  const platform::MeshPicture picture{reinterpret_cast<const std::uint8_t*>(&grey), 4,
                                      SDL_PIXELFORMAT_ARGB8888, 1, 1};
  const SDL_Color white{255, 255, 255, 255};
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    std::vector<SDL_Vertex> v;
    std::uint32_t want;
  };
  for (const Case& k : {Case{"far",
                             {{{-3e9f, -3e9f}, white, {0, 0}},
                              {{3e9f, -1e9f}, white, {1e9f, 0}},
                              {{-1e9f, 3e9f}, white, {0, -1e9f}}},
                             grey},
                        Case{"not a number",
                             {{{nan, 0}, white, {0, 0}}, {{W, 0}, white, {1, 0}}, {{0, H}, white, {0, 1}}},
                             0xff000000u}}) {
    SCOPED_TRACE(k.what);
    std::vector<std::uint32_t> out(W * H + 8, 0xff000000u);
    const int indices[3] = {0, 1, 2};
    platform::drawMeshRows(picture, k.v.data(), indices, 3, 255, out.data(), W * 4, {0, 0, W, H}, 0, H);
    EXPECT_EQ(std::count(out.begin(), out.begin() + W * H, k.want), W * H);
    EXPECT_EQ(std::count(out.begin() + W * H, out.end(), 0xff000000u), 8);  // nothing past the rows asked for
  }
}

TEST(MeshRows, EachPixelTakesThePicturesNearestInEachFormat) {
  // A quad over the whole output at the picture's own size copies it pixel for pixel, and one
  // whose texture coordinates run backwards mirrors it.
  constexpr int W = 37, H = 23;
  std::vector<std::uint32_t> argb(W * H), rgb(W * H);
  std::vector<std::uint16_t> r565(W * H);
  for (int i = 0; i < W * H; ++i) {
    argb[static_cast<std::size_t>(i)] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u) >> 8;
    rgb[static_cast<std::size_t>(i)] = argb[static_cast<std::size_t>(i)] & 0xffffffu;
    r565[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i * 40503u);
  }
  struct Case {
    const char* what;
    platform::MeshPicture picture;
  };
  for (const Case& k :
       {Case{"ARGB8888",
             {reinterpret_cast<const std::uint8_t*>(argb.data()), W * 4, SDL_PIXELFORMAT_ARGB8888, W, H}},
        Case{"RGB888",
             {reinterpret_cast<const std::uint8_t*>(rgb.data()), W * 4, SDL_PIXELFORMAT_RGB888, W, H}},
        Case{"RGB565",
             {reinterpret_cast<const std::uint8_t*>(r565.data()), W * 2, SDL_PIXELFORMAT_RGB565, W, H}}})
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (mirrored ? " mirrored" : ""));
      const float u0 = mirrored ? 1.0f : 0.0f, u1 = 1 - u0;
      const SDL_Color white{255, 255, 255, 255};
      const std::vector<SDL_Vertex> v = {{{0, 0}, white, {u0, 0}},
                                         {{W, 0}, white, {u1, 0}},
                                         {{W, H}, white, {u1, 1}},
                                         {{0, H}, white, {u0, 1}}};
      const int indices[6] = {0, 1, 2, 0, 2, 3};
      std::vector<std::uint32_t> out(W * H, 0);
      platform::drawMeshRows(k.picture, v.data(), indices, 6, 255, out.data(), W * 4, {0, 0, W, H}, 0, H);
      int wrong = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const std::size_t from = static_cast<std::size_t>(y * W + (mirrored ? W - 1 - x : x));
          std::uint32_t want = 0;
          if (k.picture.format == SDL_PIXELFORMAT_RGB565)
            platform::blendRow565(&r565[from], &want, 1, 255);
          else
            want = 0xff000000u | argb[from];
          wrong += out[static_cast<std::size_t>(y * W + x)] != want;
        }
      EXPECT_EQ(wrong, 0);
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
