// An SVG's root element read and rewritten as text: the attributes the art is sized by, and a
// band of rows of a big picture as an SVG of its own.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "platform/sdl/svg_raster.h"
#include "platform/sdl/svg_text.h"

namespace {

TEST(SvgText, AnAttributeIsFoundByItsWholeNameAndQuotedValue) {
  struct Case {
    const char* tag;
    const char* name;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {R"(<svg width="10" height='20')", "width", "10"},
      {R"(<svg width="10" height='20')", "height", "20"},
      {R"(<svg stroke-width="3" width="5")", "width", "5"},  // not the end of a longer name
      {R"(<svg stroke-width="3")", "width", std::nullopt},
      {R"(<svg	viewBox="0 0 4 2")", "viewBox", "0 0 4 2"},  // after a tab
      {R"(<svg width=10)", "width", std::nullopt},           // unquoted
      {R"(<svg width = "10")", "width", std::nullopt},
      {R"(<svg width="10)", "width", std::nullopt},  // never closed
      {R"(<svg width="")", "width", ""},
      {R"(<svg x="1")", "y", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto a = platform::findAttribute(c.tag, c.name);
    ASSERT_EQ(a.has_value(), c.value.has_value()) << c.tag << " " << c.name;
    if (!a) continue;
    EXPECT_EQ(std::string(a->value), *c.value) << c.tag;
    // From the space before it to just past its closing quote: what removing it takes out.
    const std::string tag = c.tag, quote(1, tag[a->end - 1]);
    EXPECT_TRUE(std::isspace(static_cast<unsigned char>(tag[a->begin]))) << c.tag;
    EXPECT_EQ(tag.substr(a->begin + 1, a->end - a->begin - 1), c.name + ("=" + quote) + *c.value + quote);
  }
}

TEST(SvgText, TheArtsProportionsComeFromItsSizeElseItsViewBox) {
  struct Case {
    const char* svg;
    double aspect;
  };
  const Case cases[] = {
      {R"(<svg width="200" height="100" viewBox="0 0 10 10"><g/></svg>)", 2},
      {R"(<svg width="30px" height="60px">)", 0.5},
      {R"(<svg viewBox="0 0 300 100">)", 3},
      {R"(<svg viewBox="5,5,40,80">)", 0.5},
      {R"(<svg width="100" viewBox="0 0 50 100">)", 0.5},  // no height: the viewBox
      {R"(<svg width="100" height="0" viewBox="0 0 50 100">)", 0.5},
      {R"(<svg viewBox="0 0 100">)", 0},
      {R"(<svg viewBox="0 0 -1 5">)", 0},
      {R"(<svg>)", 0},
      {R"(<html width="2" height="1">)", 0},  // not an SVG
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(platform::svgAspect(c.svg), c.aspect) << c.svg;
}

TEST(SvgText, OnlyARootWithAViewBoxInPlainNumbersCanBeBanded) {
  const std::string svg = R"(<?xml version="1.0"?><svg viewBox="1 -2 300.5 100"><rect/></svg>)";
  const auto root = platform::bandableRoot(svg);
  ASSERT_TRUE(root);
  EXPECT_EQ(svg.substr(root->begin, root->end - root->begin), R"(<svg viewBox="1 -2 300.5 100")");
  EXPECT_DOUBLE_EQ(root->vbx, 1);
  EXPECT_DOUBLE_EQ(root->vby, -2);
  EXPECT_DOUBLE_EQ(root->vbw, 300.5);
  EXPECT_DOUBLE_EQ(root->vbh, 100);

  for (const char* no : {R"(<svg width="10" height="10"><rect/></svg>)", R"(<svg viewBox="0 0 10 10"/>)",
                         R"(<svg viewBox="0 0 0 10"><rect/></svg>)",
                         R"(<svg viewBox="a b c d"><rect/></svg>)", R"(<svg viewBox="0 0 10 10")", "<rect/>"})
    EXPECT_FALSE(platform::bandableRoot(no)) << no;
}

TEST(SvgText, ABandIsTheArtWithItsRootSizedToTheBandsRows) {
  const std::string svg =
      R"(<?xml version="1.0"?>)"
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 200 100" )"
      R"(preserveAspectRatio="xMidYMid"><rect width="3" height="4"/></svg>)";
  const auto root = platform::bandableRoot(svg);
  ASSERT_TRUE(root);
  // Rows 10..14 of the 100 x 50 picture are viewBox rows 20..30.
  EXPECT_EQ(platform::svgBand(svg, *root, 100, 50, 10, 5),
            R"(<?xml version="1.0"?>)"
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="5" viewBox="0 20 200 10" )"
            R"(preserveAspectRatio="none"><rect width="3" height="4"/></svg>)");
  // At a size that does not divide the viewBox, the band's edges are kept to the last bit.
  const auto band = platform::svgBand(svg, *root, 70, 30, 7, 3);
  EXPECT_NE(band.find(R"(width="70" height="3" viewBox="0 23.333333333333332 200 10")"), std::string::npos)
      << band;
}

TEST(SvgBands, AsManyBandsAsThreadsAndMoreOnlyWhereTheyWouldPassTheirBound) {
  // Each band parses the art again: no more of them than the threads and the bound ask for,
  // which is a megabyte for all the bands in the making, and half a megabyte for each.
  struct Case {
    int w, h, threads;
    int rows;
    long most;  // pixels a band may have
  };
  const Case cases[] = {
      {400, 100, 4, 25, 64L * 1024},     // a band a thread
      {400, 100, 1, 100, 128L * 1024},   // a page without workers: as few as the bound allows
      {800, 500, 1, 125, 128L * 1024},   // 4 bands, each short of half a megabyte
      {800, 500, 4, 72, 64L * 1024},     // 7 bands, each short of a quarter megabyte
      {2560, 1440, 4, 25, 64L * 1024},   // rows of equal height would be 26: over the bound
      {2560, 1440, 2, 50, 128L * 1024},  // 29 bands
      {1920, 1080, 4, 34, 64L * 1024},   // 32 bands
      {40000, 1, 4, 1, 64L * 1024},      // never less than a row
      {300000, 10, 4, 1, 64L * 1024},    // a row wider than the bound is still one band
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.threads));
    const int rows = platform::bandRows(c.w, c.h, c.threads);
    EXPECT_EQ(rows, c.rows);
    if (rows > 1) {
      EXPECT_LE(static_cast<long>(c.w) * rows, c.most);
    }
  }
}

}  // namespace
