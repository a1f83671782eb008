// The SDL platform layer, without a display: the frame clock, key codes and window sizes,
// drawing into an in-memory canvas (what screenshots use) and into a window of SDL's dummy
// video driver, and sound with SDL's dummy device.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sdl/audio.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/early_start.h"
#include "platform/sdl/frame_loop.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/svg_raster.h"
#include "platform/sdl/window.h"
#include "runtime/display.h"
#include "runtime/runtime.h"

namespace fs = std::filesystem;

namespace {

// ---- The frame clock

TEST(SdlFrameClock, FollowsRealTimeAndDropsOnlyTimeThatWasLate) {
  // Each case: the virtual clock at `have`, the next work due at virtual `next`, asked at real
  // time `now` of a clock started at real 1000 with virtual 0.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double now;
    rt::Ms have;
    double next;
    rt::Ms advance;
  };
  const Case cases[] = {
      {"up to the wall clock", 1016.9, 0, 16.667, 16},
      {"whole milliseconds only", 1033.2, 16, 33.333, 17},
      {"a long sleep with nothing scheduled is time that passed", 6000, 0, kNone, 5000},
      {"a long sleep up to a delayed call", 2000, 0, 1000, 1000},
      {"late by as much as may be", 1266, 0, 16, 266},
      {"late by more: what was due runs now, the time between is dropped", 1500, 0, 16.667, 16},
      {"never backwards", 1010, 40, 50, 0},
      {"a clock that is not a number", std::numeric_limits<double>::quiet_NaN(), 0, 16.667, 0},
  };
  for (const Case& c : cases) {
    platform::FrameClock clock;
    clock.restart(1000, 0);
    EXPECT_EQ(clock.due(c.now, c.have, c.next), c.advance) << c.what;
  }
}

TEST(SdlFrameClock, DeadlinesAreAbsoluteSoWorkNeverPushesThemBack) {
  // Frames that take a varying time to make still fall due a logic step apart.
  platform::FrameClock clock;
  clock.restart(0, 0);
  rt::Ms have = 0;
  for (int n = 1; n <= 600; ++n) {
    const double due = rt::Runtime::frameTime(static_cast<std::uint64_t>(n));
    ASSERT_NEAR(clock.at(due), n * 1000.0 / 60, 1e-9);
    const double woke = clock.at(due) + (n % 7) * 0.9;  // woken a little late, by as much as the work took
    have += clock.due(woke, have, due);
    ASSERT_GE(static_cast<double>(have), std::floor(due));
  }
  // Moved so that the next frame falls due a period after a frame shown at once.
  clock.align(5000 + 1000.0 / 60, 1000);
  EXPECT_NEAR(clock.at(1000), 5000 + 1000.0 / 60, 1e-9);
}

// ---- Key codes, sizes and scales

TEST(SdlKeyCode, MapsTheKeysTheGameListensTo) {
  // SDL key codes as numbers: characters are themselves, other keys carry bit 30.
  struct Case {
    std::int32_t sdl;
    int code;
  };
  const Case cases[] = {
      {0x40000050, 37}, {0x40000052, 38}, {0x4000004F, 39}, {0x40000051, 40},  // arrows
      {' ', 32},        {'\r', 13},       {0x40000058, 13},                    // Enter, keypad Enter
      {27, 27},         {'a', 65},        {'z', 90},        {'0', 48},
      {'9', 57},        {'-', '-'},       {'/', '/'},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::keyCode(c.sdl), c.code) << std::hex << c.sdl;
}

TEST(SdlKeyCode, KeysWithoutACharacterNeverPassForOneThatHasIt) {
  // Home, F1, keypad 8 and left Shift: their low bits are 'J', ':', '`' and 0xE1.
  for (std::int32_t sdl : {0x4000004A, 0x4000003A, 0x40000060, 0x400000E1}) {
    int code = platform::keyCode(sdl);
    EXPECT_GT(code, 0xFFFF) << std::hex << sdl;
    EXPECT_EQ(code & 0xFFFF, sdl & 0xFFFF);
  }
  EXPECT_NE(platform::keyCode(0x4000004A), platform::keyCode(0x4000003A));
}

TEST(SdlWindowSize, DefaultsAndFitsSmallDesktopsAt8To5) {
  struct Case {
    int wantW, wantH, deskW, deskH, w, h;
  };
  const Case cases[] = {
      {0, 0, 1920, 1080, 1200, 750},  // room enough
      {0, 0, 1500, 938, 1200, 750},   // exactly 80% wide: still fits
      {0, 0, 1280, 800, 1024, 640},   // too small both ways
      {0, 0, 1366, 768, 983, 614},    // height-limited
      {0, 0, 1000, 1800, 800, 500},   // width-limited (portrait)
      {0, 0, 0, 0, 1200, 750},        // desktop unknown
      {640, 400, 1920, 1080, 640, 400},
  };
  for (const Case& c : cases) {
    platform::Size s = platform::initialSize(c.wantW, c.wantH, c.deskW, c.deskH);
    EXPECT_EQ(s.w, c.w) << c.deskW << "x" << c.deskH;
    EXPECT_EQ(s.h, c.h) << c.deskW << "x" << c.deskH;
  }
}

TEST(SdlStageScale, StretchesEachAxisOnItsOwn) {
  platform::Scale s = platform::stageScale(1200, 750);
  EXPECT_DOUBLE_EQ(s.x, 1.5);
  EXPECT_DOUBLE_EQ(s.y, 1.5);
  s = platform::stageScale(1600, 500);
  EXPECT_DOUBLE_EQ(s.x, 2);
  EXPECT_DOUBLE_EQ(s.y, 1);
}

// ---- Drawing

// An asset folder of our own: a red square, a square with a red left half, a sound, no
// clips and no fonts (so text falls back to the system's Liberation Sans).
class Assets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("gravok-platform-" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    for (const char* d : {"art", "clips", "sounds"}) fs::create_directories(*root_ / d);
    write("art/red.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
          "<rect width='10' height='10' fill='#ff0000'/></svg>");
    write("art/half.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
          "<rect width='5' height='10' fill='#ff0000'/></svg>");
    write("art/broken.svg", "this is not a picture");
    // A screen-sized picture: a gradient, and shapes across the rows where bands meet.
    write("art/scene.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='250' viewBox='0 0 400 250'>"
          "<defs><linearGradient id='g' x1='0' y1='0' x2='0.3' y2='1'>"
          "<stop offset='0' stop-color='#0a1a40'/><stop offset='1' "
          "stop-color='#f0c080'/></linearGradient></defs>"
          "<rect width='400' height='250' fill='url(#g)'/>"
          "<circle cx='170' cy='160' r='61.3' fill='#30a050' stroke='#ffffff' stroke-width='3'/>"
          "<rect x='250.5' y='60.25' width='120' height='150' fill='#c03030' fill-opacity='0.6'/></svg>");
    // A figure with transparent margins all round.
    write("art/dot.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50' viewBox='0 0 50 50'>"
          "<circle cx='27' cy='22' r='12.5' fill='#ffcc00' stroke='#204080' stroke-width='2'/></svg>");
    // Opaque in its upper rows only.
    write("art/top.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='250' viewBox='0 0 400 250'>"
          "<rect width='400' height='200' fill='#00ff00'/></svg>");
    // Transparent in its upper rows, as a screen's side art is above its trees.
    write("art/low.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='250' viewBox='0 0 400 250'>"
          "<path d='M0 250 L0 190 Q100 140 200 185 T400 160 L400 250 Z' fill='#2a7040' "
          "stroke='#e0f0a0' stroke-width='4'/></svg>");
    writeWav("sounds/beep.wav", kRate * 2);
    writeWav("sounds/loud.wav", 100, 30000);
    writeWav("sounds/quiet.wav", 100, 1000);
    writeWav("sounds/long.wav", 5 * kRate, 1000);  // longer than a sound held in memory
    writeWav("sounds/old.wav", 2205, 8000, 22050, 2);
    writeWav("sounds/empty.wav", 0);                  // a data chunk of no bytes
    writeWav("sounds/emptyOld.wav", 0, 0, 22050, 2);  // the same, in a format that is converted
    // Ogg Vorbis as the game ships it: a jingle and the music, from sfxgen.
    fs::copy_file(fs::path(GRAVOK_TEST_ASSETS) / "sounds" / "crowd.ogg", *root_ / "sounds" / "crowd.ogg");
    fs::copy_file(fs::path(GRAVOK_TEST_ASSETS) / "sounds" / "bgSound.ogg", *root_ / "sounds" / "bgSound.ogg");
    lib_ = new rt::AssetLibrary(*root_);
  }
  static void TearDownTestSuite() {
    delete lib_;
    fs::remove_all(*root_);
    delete root_;
  }
  static void write(const std::string& rel, const std::string& text) { std::ofstream(*root_ / rel) << text; }
  // 16-bit PCM of `frames` frames: a quiet square wave, or `level` throughout.
  static void writeWav(const std::string& rel, std::uint32_t frames, int level = 0,
                       std::uint32_t rate = kRate, std::uint16_t channels = 1) {
    std::ofstream f(*root_ / rel, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = frames * channels * 2;
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(channels), u32(rate), u32(rate * channels * 2),
        u16(static_cast<std::uint16_t>(channels * 2)), u16(16);
    f.write("data", 4);
    u32(bytes);
    for (std::uint32_t i = 0; i < frames * channels; ++i)
      u16(static_cast<std::uint16_t>(level != 0 ? level : ((i / 50) % 2 ? 2000 : -2000)));
  }
  static const rt::AssetLibrary& lib() { return *lib_; }
  static constexpr std::uint32_t kRate = platform::SdlAudio::kRate;

  static inline fs::path* root_ = nullptr;
  static inline rt::AssetLibrary* lib_ = nullptr;
};

bool isRed(rt::Color c) {
  return c.r > 200 && c.g < 60 && c.b < 60;
}
bool isBlack(rt::Color c) {
  return c.r < 30 && c.g < 30 && c.b < 30;
}

using SdlDrawing = Assets;

TEST_F(SdlDrawing, ArtFillsItsDestinationOnBothAxes) {
  platform::Canvas canvas(lib(), 200, 100);
  canvas.setScale(2, 1);  // the stage stretched twice as wide as high
  canvas.clear();
  canvas.renderer().drawImage("half", {10, 10, 40, 40}, 1);
  canvas.endFrame();
  // Design x 10..50 is pixels 20..100; the red half covers 20..60.
  EXPECT_TRUE(isRed(canvas.pixel(22, 30)));
  EXPECT_TRUE(isRed(canvas.pixel(57, 48)));
  EXPECT_TRUE(isBlack(canvas.pixel(63, 30)));
  EXPECT_TRUE(isBlack(canvas.pixel(18, 30)));
  EXPECT_TRUE(isBlack(canvas.pixel(30, 52)));
}

TEST_F(SdlDrawing, ArtIsRasterisedOncePerPixelSize) {
  platform::Canvas canvas(lib(), 300, 300);
  auto frame = [&](double scale) {
    canvas.setScale(scale, scale);
    canvas.clear();
    canvas.renderer().drawImage("red", {0, 0, 50, 50}, 1);
    canvas.renderer().drawImage("red", {60, 0, 50, 50}, 0.5);  // same size, other place and alpha
    canvas.endFrame();
  };
  frame(1);
  frame(1);
  EXPECT_EQ(canvas.stats().imageRasterisations, 1u);
  frame(1.5);  // the window was resized: sharp art at the new size
  EXPECT_EQ(canvas.stats().imageRasterisations, 2u);
  frame(1);  // and back: still cached
  EXPECT_EQ(canvas.stats().imageRasterisations, 2u);
}

TEST_F(SdlDrawing, ArtMadeAheadIsNotMadeAgainWhenItIsDrawn) {
  platform::Canvas canvas(lib(), 100, 100);
  canvas.setScale(2, 2);
  canvas.renderer().prepareImage("red", {5, 5, 20, 20});
  EXPECT_EQ(canvas.stats().imageRasterisations, 1u);
  canvas.clear();
  canvas.renderer().drawImage("red", {5, 5, 20, 20}, 1);
  canvas.endFrame();
  EXPECT_EQ(canvas.stats().imageRasterisations, 1u);
  EXPECT_TRUE(isRed(canvas.pixel(30, 30)));
}

TEST_F(SdlDrawing, AlphaBlendsArtAndRectangles) {
  platform::Canvas canvas(lib(), 100, 100);
  canvas.clear();
  canvas.renderer().drawImage("red", {0, 0, 50, 50}, 0.5);
  canvas.renderer().fillRect({50, 50, 50, 50}, {0, 0, 255, 128}, 0.5);  // colour alpha times alpha
  canvas.renderer().fillRect({0, 50, 50, 50}, {0, 255, 0, 255}, 0);     // invisible
  canvas.endFrame();
  EXPECT_NEAR(canvas.pixel(25, 25).r, 128, 3);
  EXPECT_NEAR(canvas.pixel(75, 75).b, 64, 3);
  EXPECT_TRUE(isBlack(canvas.pixel(25, 75)));
}

TEST_F(SdlDrawing, BrokenOrMissingArtDrawsNothingAndIsNotRetriedEveryFrame) {
  platform::Canvas canvas(lib(), 100, 100);
  for (int i = 0; i < 3; ++i) {
    canvas.clear();
    canvas.renderer().drawImage("broken", {0, 0, 50, 50}, 1);
    canvas.renderer().drawImage("nowhere", {50, 50, 50, 50}, 1);
    canvas.endFrame();
  }
  EXPECT_EQ(canvas.stats().imageRasterisations, 2u);
  EXPECT_TRUE(isBlack(canvas.pixel(25, 25)));
}

TEST_F(SdlDrawing, MeshMapsTheArtOntoItsTriangles) {
  platform::Canvas canvas(lib(), 200, 200);
  canvas.setScale(2, 2);
  canvas.clear();
  // A quad from design (10,10) to (60,60): the left half of the texture is red.
  std::vector<rt::MeshVertex> v = {{10, 10, 0, 0}, {60, 10, 1, 0}, {60, 60, 1, 1}, {10, 60, 0, 1}};
  canvas.renderer().drawMesh("half", 50, 50, v, {0, 1, 2, 0, 2, 3}, 1);
  canvas.endFrame();
  EXPECT_TRUE(isRed(canvas.pixel(30, 60)));     // design (15, 30)
  EXPECT_TRUE(isBlack(canvas.pixel(100, 60)));  // right half of the art
  EXPECT_TRUE(isBlack(canvas.pixel(10, 60)));   // outside the quad
}

// Ink: pixels that differ from the black background, inside a rect of pixels.
int ink(const platform::Canvas& c, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!isBlack(c.pixel(x, y))) ++n;
  return n;
}

struct TextFixture {
  std::string text = "Hello";
  rt::TextFormat format;
  rt::TextDraw draw(rt::Rect box) {
    format.size = 20;
    format.color = {255, 255, 255, 255};
    rt::TextDraw d;
    d.text = &text;
    d.format = &format;
    d.box = box;
    return d;
  }
};

TEST_F(SdlDrawing, TextStaysInsideItsBox) {
  platform::Canvas canvas(lib(), 400, 100);
  TextFixture t;
  t.text = "a line far too long for its narrow box";
  canvas.clear();
  canvas.renderer().drawText(t.draw({10, 10, 100, 40}));
  canvas.endFrame();
  EXPECT_GT(ink(canvas, 10, 10, 110, 50), 50);
  EXPECT_EQ(ink(canvas, 110, 0, 400, 100), 0);
  EXPECT_EQ(ink(canvas, 0, 50, 400, 100), 0);
}

TEST_F(SdlDrawing, WordWrapAndLineBreaksMakeMoreLines) {
  auto rows = [&](const std::string& text, bool wrap) {
    platform::Canvas canvas(lib(), 200, 200);
    TextFixture t;
    t.text = text;
    rt::TextDraw d = t.draw({0, 0, 200, 200});
    d.wordWrap = wrap;
    canvas.clear();
    canvas.renderer().drawText(d);
    canvas.endFrame();
    int lastInkRow = 0;
    for (int y = 0; y < 200; ++y)
      if (ink(canvas, 0, y, 200, y + 1) > 0) lastInkRow = y;
    return lastInkRow;
  };
  int one = rows("one two", false);
  EXPECT_GT(rows("one\ntwo", false), one + 15);
  EXPECT_GT(rows("one two three four five six seven eight nine ten", true), one + 15);
}

TEST_F(SdlDrawing, CentredTextSitsInTheMiddleOfItsBox) {
  auto inkCentre = [&](bool center) {
    platform::Canvas canvas(lib(), 300, 50);
    TextFixture t;
    t.format.center = center;
    rt::TextDraw d = t.draw({0, 0, 300, 50});
    canvas.clear();
    canvas.renderer().drawText(d);
    canvas.endFrame();
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 300; ++x)
        if (!isBlack(canvas.pixel(x, y))) sum += x, ++n;
    return n ? sum / n : -1;
  };
  EXPECT_NEAR(inkCentre(true), 150, 6);
  EXPECT_LT(inkCentre(false), 60);
}

TEST_F(SdlDrawing, TextsOfOtherSizesAndStylesInTurnEachComeOutAtTheirOwn) {
  platform::Canvas canvas(lib(), 400, 60);
  std::string text = "H";
  auto draw = [&](double x, double size, bool underline) {
    rt::TextFormat format;
    format.size = size;
    format.underline = underline;
    format.color = {255, 255, 255, 255};
    rt::TextDraw d;
    d.text = &text;
    d.format = &format;
    d.box = {x, 0, 100, 60};
    canvas.renderer().drawText(d);
  };
  canvas.clear();
  draw(0, 20, false);
  draw(100, 40, false);
  draw(200, 20, true);
  draw(300, 20, false);
  canvas.endFrame();
  auto rows = [&](int x0) {  // the first and last rows with ink in a box
    int first = -1, last = -1;
    for (int y = 0; y < 60; ++y)
      if (ink(canvas, x0, y, x0 + 100, y + 1) > 0) {
        if (first < 0) first = y;
        last = y;
      }
    return std::pair{first, last};
  };
  const auto [top20, bottom20] = rows(0);
  const auto [top40, bottom40] = rows(100);
  ASSERT_GE(top20, 0);
  EXPECT_NEAR(static_cast<double>(bottom40 - top40), 2.0 * (bottom20 - top20), 3.0);
  EXPECT_GT(rows(200).second, bottom20);  // underlined below the letter
  EXPECT_EQ(rows(300), rows(0));          // and the plain one after it plain again
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(isBlack(canvas.pixel(x, y)), isBlack(canvas.pixel(300 + x, y)));
}

TEST_F(SdlDrawing, TextIsRenderedAgainOnlyWhenItChanges) {
  platform::Canvas canvas(lib(), 300, 100);
  TextFixture t;
  auto frame = [&](rt::Rect box, double alpha = 1) {
    canvas.clear();
    rt::TextDraw d = t.draw(box);
    d.alpha = alpha;
    canvas.renderer().drawText(d);
    canvas.endFrame();
  };
  frame({0, 0, 200, 50});
  frame({30, 20, 200, 50}, 0.5);  // moved and faded: the same pixels
  EXPECT_EQ(canvas.stats().textRenders, 1u);
  t.text = "Bye";
  frame({30, 20, 200, 50});
  EXPECT_EQ(canvas.stats().textRenders, 2u);
  canvas.setScale(1.5, 1.5);  // a bigger window: sharper text
  frame({30, 20, 200, 50});
  EXPECT_EQ(canvas.stats().textRenders, 3u);
}

TEST_F(SdlDrawing, BackgroundAndBorderOfATextField) {
  platform::Canvas canvas(lib(), 100, 100);
  TextFixture t;
  t.text = "";
  rt::TextDraw d = t.draw({10, 10, 50, 50});
  d.background = true;
  d.backgroundColor = {0, 0, 255, 255};
  d.border = true;
  d.borderColor = {255, 0, 0, 255};
  canvas.clear();
  canvas.renderer().drawText(d);
  canvas.endFrame();
  EXPECT_EQ(canvas.pixel(30, 30).b, 255);
  EXPECT_TRUE(isRed(canvas.pixel(10, 30)));
  EXPECT_TRUE(isBlack(canvas.pixel(5, 30)));
}

TEST_F(SdlDrawing, CachesStayBoundedWhileSizesChangeEveryFrame) {
  // A scale tween makes a new size every frame; old sizes must not pile up.
  platform::Canvas canvas(lib(), 64, 64);
  for (int i = 0; i < 700; ++i) {
    canvas.clear();
    canvas.renderer().drawImage("red", {0, 0, 1.0 + i % 30, 1.0 + i / 30}, 1);
    canvas.endFrame();
  }
  EXPECT_LE(canvas.stats().cachedImages, 600u);
  EXPECT_EQ(canvas.stats().imageRasterisations, 700u);
}

TEST_F(SdlDrawing, ABigPictureOutOfTheFramesGoesSoonerThanSmallOnes) {
  // A screen's background behind the one shown is a megabyte held for nothing; the small art of
  // a screen left for a moment is worth keeping.
  platform::Canvas canvas(lib(), 300, 300);
  auto frame = [&](bool big) {
    canvas.clear();
    if (big) canvas.renderer().drawImage("red", {0, 0, 200, 200}, 1);
    canvas.renderer().drawImage("half", {0, 0, 10, 10}, 1);
    canvas.endFrame();
  };
  frame(true);
  frame(false);  // the small one still drawn, another small one left out
  canvas.clear();
  canvas.renderer().drawImage("red", {0, 0, 10, 10}, 1);
  canvas.endFrame();
  EXPECT_EQ(canvas.stats().cachedImages, 3u);
  for (int i = 0; i < 40; ++i) frame(false);
  EXPECT_EQ(canvas.stats().cachedImages, 2u);  // the big one gone, both small ones kept

  // Still shown, outside the parts of frames drawn in parts, it stays.
  frame(true);
  for (int i = 0; i < 40; ++i) {
    canvas.clear();
    canvas.renderer().keepImage("red", {0, 0, 200, 200});
    canvas.endFrame();
  }
  EXPECT_EQ(canvas.stats().cachedImages, 3u);

  // In a big window as many pixels are a small part of it (a blast's, which comes back with the
  // next blast): kept as small ones are.
  platform::Canvas wide(lib(), 2000, 1000);
  for (int i = 0; i < 40; ++i) {
    wide.clear();
    if (i == 0) wide.renderer().drawImage("red", {0, 0, 200, 200}, 1);
    wide.endFrame();
  }
  EXPECT_EQ(wide.stats().cachedImages, 1u);
}

TEST_F(SdlDrawing, ArtIsOpaqueOnlyWhereItCoversWholePixels) {
  platform::Canvas canvas(lib(), 200, 200);
  rt::Renderer& r = canvas.renderer();
  // Asked of art not made yet, the answer waits for no raster: the picture is begun beside the
  // frame's others (where there are threads for it) and hides nothing until it is made.
  const bool waits = platform::rasterThreads() <= 1;
  EXPECT_EQ(r.imageOpaque("red", {0, 0, 100, 100}), waits);
  EXPECT_EQ(r.imageOpaque("red", {0, 0, 100, 100}), waits);  // still in the making
  r.drawImage("red", {0, 0, 100, 100}, 1);                   // made as it is drawn
  EXPECT_TRUE(r.imageOpaque("red", {0, 0, 100, 100}));
  EXPECT_EQ(canvas.stats().imageRasterisations, 1u);
  for (const char* art : {"half", "broken"}) r.prepareImage(art, {0, 0, 100, 100});
  EXPECT_FALSE(r.imageOpaque("half", {0, 0, 100, 100}));   // half of it is transparent
  EXPECT_FALSE(r.imageOpaque("red", {0.5, 0, 100, 100}));  // its edge pixels are blended
  EXPECT_FALSE(r.imageOpaque("broken", {0, 0, 100, 100}));
  canvas.setScale(1.5, 1.5);
  // Begun and not drawn, it is made as the frame is shown: nothing stays in the making.
  EXPECT_EQ(r.imageOpaque("red", {0, 0, 100, 100}), waits);
  canvas.endFrame();
  EXPECT_EQ(canvas.stats().cachedImages, 4u);
  EXPECT_TRUE(r.imageOpaque("red", {0, 0, 100, 100}));
  EXPECT_FALSE(r.imageOpaque("red", {1, 1, 100, 100}));  // 1.5 px: between two pixels
  EXPECT_EQ(canvas.stats().imageRasterisations, 4u);
  // Begun between frames for a frame to come (what fades in from nothing), it is taken by that
  // frame as soon as asked, so that what lies beneath it is left out from the first.
  canvas.setScale(1.25, 1.25);
  r.comingImage("red", {0, 0, 100, 100});
  r.comingImage("red", {0, 0, 100, 100});  // once
  EXPECT_TRUE(r.imageOpaque("red", {0, 0, 100, 100}));
  EXPECT_EQ(canvas.stats().imageRasterisations, 5u);
  r.comingImage("red", {0, 0, 100, 100});  // made already: nothing to begin
  EXPECT_EQ(canvas.stats().imageRasterisations, 5u);
  // A big picture is not begun ahead: the screen it belongs to is let go of first.
  r.comingImage("red", {0, 0, 160, 160});
  EXPECT_EQ(canvas.stats().imageRasterisations, 5u);
}

TEST_F(SdlDrawing, WhatCodeMayBringOnIsBegunBesideTheFramesOnlyWhereItAddsToNoPeak) {
  // 800 x 800: a picture of 40,000 pixels or more is a screen's.
  platform::Canvas canvas(lib(), 800, 800);
  rt::Renderer& r = canvas.renderer();
  const bool threads = platform::rasterThreads() > 1;  // else made when drawn, as before
  auto frame = [&](double fade = 1) {
    canvas.clear();
    if (fade < 1) r.drawImage("red", {0, 0, 400, 400}, fade);
    canvas.endFrame();
  };
  frame();
  EXPECT_EQ(r.likelyImage("red", {0, 0, 100, 100}), threads);
  EXPECT_FALSE(r.likelyImage("red", {0, 0, 100, 100})) << "in the making";
  EXPECT_EQ(r.likelyImage("red", {0, 0, 190, 190}), threads) << "a blast's, made in bands";
  EXPECT_FALSE(r.likelyImage("red", {0, 0, 300, 300})) << "a screen's";
  EXPECT_FALSE(r.likelyImage("red", {0, 0, 60, 60})) << "made in no time when drawn";
  frame();  // nothing stays in the making past a frame
  EXPECT_EQ(canvas.stats().imageRasterisations, threads ? 2u : 0u);
  EXPECT_FALSE(r.likelyImage("red", {0, 0, 100, 100})) << "made";
  // Not while a screen fades over another, nor while the screens before are still held.
  frame(0.5);
  EXPECT_FALSE(r.likelyImage("red", {0, 0, 120, 120})) << "fading";
  frame();
  EXPECT_FALSE(r.likelyImage("red", {0, 0, 120, 120})) << "the faded screen still held";
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(r.likelyImage("red", {0, 0, 120, 120}), threads) << "once it has gone";
}

// The picture the loader makes of `art` whole, at `w` pixels wide.
platform::SurfacePtr wholeRaster(const fs::path& art, int w) {
  SDL_RWops* rw = SDL_RWFromFile(art.c_str(), "rb");
  platform::SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw, w, 0) : nullptr);
  if (rw) SDL_RWclose(rw);
  return s;
}

rt::Color rasterPixel(const SDL_Surface* s, int x, int y) {
  const auto* p =
      static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch + 4 * x;
  return {p[0], p[1], p[2], p[3]};  // the loader's bytes are R, G, B, A
}

int channelGap(rt::Color a, rt::Color b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(SdlDrawing, ABigPictureMadeABandAtATimeMatchesItMadeWhole) {
  platform::SurfacePtr whole = wholeRaster(*root_ / "art" / "scene.svg", 400);
  ASSERT_TRUE(whole && whole->w == 400 && whole->h == 250);
  platform::Canvas canvas(lib(), 400, 250);
  canvas.clear();
  canvas.renderer().drawImage("scene", {0, 0, 400, 250}, 1);
  canvas.endFrame();
  int worst = 0;
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 400; ++x)
      worst = std::max(worst, channelGap(canvas.pixel(x, y), rasterPixel(whole.get(), x, y)));
  // Nothing shows where two bands meet. (The loader steps along an edge in fixed point, so the
  // whole raster's edges drift by a little that a band, begun afresh, does not.)
  EXPECT_LE(worst, 4);
}

TEST_F(SdlDrawing, ABigPictureStretchedOrPartlyTransparentIsMadeInBandsToo) {
  // Stretched one and a half times as wide as high: the art itself is stretched, to the pixel.
  platform::Canvas wide(lib(), 600, 250);
  wide.setScale(1.5, 1);
  wide.clear();
  wide.renderer().drawImage("half", {0, 0, 400, 250}, 1);
  wide.endFrame();
  for (int y : {0, 100, 109, 110, 111, 200, 249}) {
    EXPECT_TRUE(isRed(wide.pixel(0, y))) << y;
    EXPECT_TRUE(isRed(wide.pixel(299, y))) << y;
    EXPECT_TRUE(isBlack(wide.pixel(300, y))) << y;
    EXPECT_TRUE(isBlack(wide.pixel(599, y))) << y;
  }

  // Opaque in its first rows but not in its last: drawn with its alpha all the same.
  platform::Canvas canvas(lib(), 400, 250);
  EXPECT_FALSE(canvas.renderer().imageOpaque("top", {0, 0, 400, 250}));
  canvas.clear({0, 0, 255, 255});
  canvas.renderer().drawImage("top", {0, 0, 400, 250}, 1);
  canvas.endFrame();
  const rt::Color top = canvas.pixel(200, 10), bottom = canvas.pixel(200, 240);
  EXPECT_TRUE(top.g > 240 && top.b < 10);
  EXPECT_TRUE(bottom.b > 240 && bottom.g < 10);
}

TEST_F(SdlDrawing, ArtWithTransparentMarginsDrawsTheSameFromThePartThatShows) {
  // A figure, made whole; and a big picture, made in bands, whose upper rows are not held.
  struct Case {
    const char* art;
    int w, h, x, y, canvasW, canvasH, tolerance;
  };
  for (const Case& k : {Case{"dot", 50, 50, 13, 7, 100, 100, 2}, Case{"low", 400, 250, 0, 0, 400, 250, 4}}) {
    SCOPED_TRACE(k.art);
    platform::SurfacePtr whole = wholeRaster(*root_ / "art" / (std::string(k.art) + ".svg"), k.w);
    ASSERT_TRUE(whole);
    platform::Canvas canvas(lib(), k.canvasW, k.canvasH);
    canvas.clear();
    canvas.renderer().drawImage(k.art, {double(k.x), double(k.y), double(k.w), double(k.h)}, 1);
    canvas.endFrame();
    int worst = 0;
    for (int y = 0; y < k.canvasH; ++y)
      for (int x = 0; x < k.canvasW; ++x) {
        rt::Color want{0, 0, 0, 255};
        if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h) {
          const rt::Color c = rasterPixel(whole.get(), x - k.x, y - k.y);
          auto over = [&](int v) { return static_cast<std::uint8_t>((v * c.a + 127) / 255); };  // over black
          want = {over(c.r), over(c.g), over(c.b), 255};
        }
        worst = std::max(worst, channelGap(canvas.pixel(x, y), want));
      }
    EXPECT_LE(worst, k.tolerance);
    // Held: little more than the rows from the band where the path begins to show.
    EXPECT_LE(canvas.stats().imageTexturePixels, std::uint64_t(k.w) * std::uint64_t(k.h) * 7 / 10);
  }
}

// A software renderer into a window of SDL's dummy video driver (which, unlike the offscreen
// one, loads no OpenGL): what a machine without a GPU draws with.
// A headless runtime over the tests' assets, its documents folder `documents`.
struct HeadlessRuntime {
  HeadlessRuntime(const rt::AssetLibrary& assets, const fs::path& documents)
      : runtime(assets, options(documents), audio, files) {}
  static rt::Options options(const fs::path& documents) {
    rt::Options o;
    o.headless = true;
    o.documents = documents;
    return o;
  }
  rt::NullAudio audio;
  rt::NullFiles files;
  rt::Runtime runtime;
};

// A headless runtime whose stage holds one small picture.
struct OneSprite {
  OneSprite(const rt::AssetLibrary& assets, const fs::path& documents) : headless(assets, documents) {
    root->addChild(sprite);
    runtime.setRoot(root);
  }
  HeadlessRuntime headless;
  rt::Runtime& runtime = headless.runtime;
  std::shared_ptr<rt::DisplayObject> root = std::make_shared<rt::DisplayObject>(runtime);
  std::shared_ptr<rt::Bitmap> sprite = std::make_shared<rt::Bitmap>(runtime, "dot", 20, 20);
};

// A frame loop's hooks on a simulated wall clock `t`: each frame takes `draw()` ms to draw, and
// `sent(waited)` is told of each present once the loop has waited for its time (`waited`: it
// was drawn before that time).
platform::FrameLoop::Hooks simulatedClock(double& t, std::function<double()> draw,
                                          std::function<void(bool waited)> sent) {
  platform::FrameLoop::Hooks hooks;
  hooks.clock = [&t] { return t; };
  hooks.drawn = [&t, draw = std::move(draw)] { t += draw(); };
  hooks.waitUntil = [&t, sent = std::move(sent)](double until) {
    const bool waited = until > t;
    t = std::max(t, until);
    sent(waited);
  };
  return hooks;
}

// The loop's next frame on that clock, as the window's loop would begin it: at its wake-up time.
void nextFrame(platform::FrameLoop& loop, double& t) {
  t = std::max(t, loop.wakeAt());
  loop.frame(t);
}

struct DummyWindow {
  explicit DummyWindow(int w = 400, int h = 250) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video = true;
    window = SDL_CreateWindow("gravok", 0, 0, w, h, 0);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  ~DummyWindow() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool video = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST_F(SdlDrawing, OnASoftwareWindowAScreensPictureIsHeldAt16BitsDithered) {
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  std::vector<Uint32> shown(400 * 250);
  {
    platform::SdlRenderer r(w.renderer, lib());
    r.setScale(1, 1);
    r.clear();
    r.drawImage("scene", {0, 0, 400, 250}, 1);
    r.present();
    ASSERT_EQ(SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), 400 * 4), 0);
  }
  platform::SurfacePtr whole = wholeRaster(*root_ / "art" / "scene.svg", 400);
  ASSERT_TRUE(whole);
  auto at = [&](int x, int y) {
    const Uint32 p = shown[static_cast<std::size_t>(y) * 400 + static_cast<std::size_t>(x)];
    return rt::Color{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                     static_cast<std::uint8_t>(p), 255};
  };
  // Held at 5 bits of red: the gradient shows no more than 32 reds, where 8 bits show far more.
  std::set<int> reds;
  int worst = 0, worstMean = 0;
  for (int by = 0; by < 248; by += 4)
    for (int bx = 0; bx < 400; bx += 4) {
      int mean[2][3] = {};
      for (int y = by; y < by + 4; ++y)
        for (int x = bx; x < bx + 4; ++x) {
          const rt::Color got = at(x, y), want = rasterPixel(whole.get(), x, y);
          reds.insert(got.r);
          worst = std::max(worst, channelGap(got, want));
          mean[0][0] += got.r, mean[0][1] += got.g, mean[0][2] += got.b;
          mean[1][0] += want.r, mean[1][1] += want.g, mean[1][2] += want.b;
        }
      for (int c = 0; c < 3; ++c) worstMean = std::max(worstMean, std::abs(mean[0][c] - mean[1][c]) / 16);
    }
  EXPECT_LE(reds.size(), 32u);
  EXPECT_LE(worst, 10);     // a pixel is off by less than two 5-bit steps
  EXPECT_LE(worstMean, 3);  // and the dither keeps every 4 x 4 patch's colour: no banding
}

// The first frame's pictures, begun before the window opens at the size it will have, are the
// ones it draws: none is made again, none hidden beneath a screen's picture is begun, and the
// frame shows what it shows when it makes them itself, on a software window (which holds the
// screen's picture dithered, as the bands were made) and into a picture of its own (which
// holds it as it is). Begun for another size, they are dropped.
TEST_F(SdlDrawing, PicturesBegunBeforeTheWindowOpensAreTheFirstFramesOwn) {
  if (platform::rasterThreads() <= 1) GTEST_SKIP() << "no threads to make pictures on";
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  platform::SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, 400, 250, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_TRUE(picture);
  platform::RendererPtr into(SDL_CreateSoftwareRenderer(picture.get()));
  ASSERT_TRUE(into);
  HeadlessRuntime headless(lib(), *root_);
  rt::Runtime& runtime = headless.runtime;
  auto root = std::make_shared<rt::DisplayObject>(runtime);
  root->addChild(std::make_shared<rt::Bitmap>(runtime, "top", 800, 500));  // beneath the scene
  root->addChild(std::make_shared<rt::Bitmap>(runtime, "scene", 800, 500));
  auto dot = std::make_shared<rt::Bitmap>(runtime, "dot", 40, 40);
  dot->x = 30;
  dot->y = 20;
  root->addChild(dot);
  runtime.setRoot(root);

  for (SDL_Renderer* target : {w.renderer, into.get()}) {
    SCOPED_TRACE(target == w.renderer ? "a software window" : "a picture");
    auto firstFrame = [&](platform::ArtInMaking* early, std::uint64_t& made) {
      std::vector<Uint32> shown(400 * 250);
      platform::SdlRenderer r(target, lib(), platform::SdlRenderer::Drawing::AsShown, early);
      r.setScale(0.5, 0.5);
      runtime.renderWhole(r);
      r.present();
      made = r.imageRasterisations();
      EXPECT_EQ(SDL_RenderReadPixels(target, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), 400 * 4), 0);
      return shown;
    };
    std::uint64_t begun = 0, madeEarly = 0, madeInFrame = 0;
    std::vector<Uint32> early, inFrame;
    {
      platform::EarlyStart start(runtime, lib(), 400, 250);
      platform::ArtInMaking* art = start.take(400, 250);
      ASSERT_NE(art, nullptr);
      begun = art->begun();
      early = firstFrame(art, madeEarly);
    }
    inFrame = firstFrame(nullptr, madeInFrame);
    EXPECT_EQ(begun, 2u);  // the scene and the dot
    EXPECT_EQ(madeEarly, begun);
    EXPECT_EQ(madeInFrame, 2u);
    EXPECT_EQ(early, inFrame);
  }

  platform::EarlyStart elsewhere(runtime, lib(), 400, 250);
  EXPECT_EQ(elsewhere.take(800, 500), nullptr);
}

TEST_F(SdlDrawing, OnASoftwareWindowAFadingPictureBlendsAsSdlWouldAndOnlyWithinItsClip) {
  // A screen's picture at an alpha is blended into the window's pixels by the renderer itself:
  // each channel is the picture's (as copied at full alpha) over the ground at that alpha, to
  // within one step, and nothing lands outside a call's clip. In a big window the whole
  // picture's rows are shared out among threads: every row is still blended, once.
  for (const int scale : {1, 3}) {
    const int W = 400 * scale, H = 250 * scale;
    DummyWindow w(W, H);
    if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
    platform::SdlRenderer r(w.renderer, lib());
    r.setScale(scale, scale);
    auto frame = [&](rt::Color ground, double alpha, const rt::Rect* within) {
      r.clear(ground);
      r.clipCall(within);
      r.drawImage("scene", {0, 0, 400, 250}, alpha);
      r.clipCall(nullptr);
      r.present();
      std::vector<Uint32> px(static_cast<std::size_t>(W) * H);
      EXPECT_EQ(SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), W * 4), 0);
      return px;
    };
    const std::vector<Uint32> whole = frame({0, 0, 0, 255}, 1, nullptr);
    const rt::Rect clip{100, 50, 150, 100};
    for (const rt::Rect* within : {&clip, static_cast<const rt::Rect*>(nullptr)})
      for (const rt::Color ground :
           {rt::Color{0, 0, 0, 255}, rt::Color{255, 255, 255, 255}, rt::Color{40, 200, 90, 255}})
        for (const double alpha : {0.1, 0.5, 0.9}) {
          const std::vector<Uint32> blended = frame(ground, alpha, within);
          int worst = 0, outside = 0;
          for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
              const std::size_t i = static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x);
              const bool in =
                  !within || (x >= 100 * scale && x < 250 * scale && y >= 50 * scale && y < 150 * scale);
              const std::uint8_t g[3] = {ground.r, ground.g, ground.b};
              for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c, got = static_cast<int>((blended[i] >> shift) & 0xff);
                const double pic = static_cast<double>((whole[i] >> shift) & 0xff),
                             a = std::lround(alpha * 255) / 255.0;
                if (in)
                  worst = std::max(worst,
                                   static_cast<int>(std::lround(std::abs(got - (pic * a + g[c] * (1 - a))))));
                else if (got != g[c])
                  ++outside;
              }
            }
          EXPECT_LE(worst, 1) << W << "x" << H << " alpha " << alpha << (within ? " clipped" : "");
          EXPECT_EQ(outside, 0) << W << "x" << H << " alpha " << alpha;
        }
  }
}

TEST_F(SdlDrawing, OnASoftwareWindowTranslucentArtBlendsAsSdlWould) {
  // Blended into a window's pixels by the renderer itself, each pixel is what SDL draws on a
  // canvas in memory to within two steps (three where a soft edge lies over a picture, four under
  // two screens' pictures): a figure with soft
  // edges and transparent margins, faded or not; and a fading board, its tiles blended together (on threads,
  // in the bigger window), a figure across four of them and a tile over the figure, each over what was drawn
  // before it; and the same between two whole screens' pictures, done with the board a few rows at a time.
  struct Case {
    const char* what;
    int scale;
    double alpha;
  };
  auto draw = [](rt::Renderer& r, const Case& k) {
    if (std::string(k.what) == "dot") {
      r.drawImage("dot", {13, 7, 100, 100}, k.alpha);
      return;
    }
    const bool screens = std::string(k.what) == "screens";
    if (screens) r.drawImage("dot", {0, 0, 400, 250}, 1.0);  // a screen's picture the board fades in over
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) r.drawImage("scene", {x * 50.0, y * 50.0, 50, 50}, k.alpha);
    if (screens) r.drawImage("dot", {20, 10, 360, 225}, 0.5);  // and one fading out over it
    r.drawImage("dot", {75, 75, 50, 50}, k.alpha);
    r.drawImage("red", {90, 90, 50, 50}, k.alpha);
    r.drawImage("scene", {300, 150, 50, 50}, k.alpha);  // over a tile of its own
  };
  const rt::Color ground{40, 200, 90, 255};
  for (const Case& k : {Case{"dot", 1, 1.0}, Case{"dot", 1, 0.6}, Case{"dot", 1, 0.2}, Case{"board", 1, 0.6},
                        Case{"board", 3, 0.6}, Case{"board", 3, 1.0}, Case{"screens", 3, 0.6}}) {
    SCOPED_TRACE(std::string(k.what) + " x" + std::to_string(k.scale) + " alpha " + std::to_string(k.alpha));
    const int W = 400 * k.scale, H = 250 * k.scale;
    DummyWindow w(W, H);
    if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
    std::vector<Uint32> px(static_cast<std::size_t>(W) * H);
    {
      platform::SdlRenderer shown(w.renderer, lib());
      shown.setScale(k.scale, k.scale);
      // The second frame is the one looked at: the first makes the pictures, and each one made
      // has what waits blended first.
      for (int frame = 0; frame < 2; ++frame) {
        shown.clear(ground);
        draw(shown, k);
        shown.present();
      }
      ASSERT_EQ(SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), W * 4), 0);
    }
    platform::Canvas canvas(lib(), W, H);
    canvas.setScale(k.scale, k.scale);
    canvas.clear(ground);
    draw(canvas.renderer(), k);
    canvas.endFrame();
    int worst = 0, touched = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const rt::Color c = canvas.pixel(x, y);
        const Uint32 p = px[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
        touched += c.r != ground.r || c.g != ground.g || c.b != ground.b;
        worst = std::max({worst, std::abs(static_cast<int>((p >> 16) & 0xff) - c.r),
                          std::abs(static_cast<int>((p >> 8) & 0xff) - c.g),
                          std::abs(static_cast<int>(p & 0xff) - c.b)});
      }
    EXPECT_GT(touched, 1000) << "nothing was drawn";
    EXPECT_LE(worst, std::string(k.what) == "dot" ? 2 : std::string(k.what) == "board" ? 3 : 4);
  }
}

TEST_F(SdlDrawing, OnASoftwareWindowATurnedPictureAndAVeilDrawAsSdlWould) {
  // A mesh (the title's panel turned away, a grid of triangles) and a veil over the whole
  // window, both blended into the window's pixels by the renderer itself (on threads in the
  // bigger window), come out as SDL draws them on a canvas in memory: the same pixels of the
  // picture in the same places, to within the rounding of a blend, but for a pixel here and
  // there where SDL's coarser placing of the triangles takes the next one.
  const int n = 12;
  std::vector<rt::MeshVertex> v;
  for (int row = 0; row <= n; ++row)
    for (int col = 0; col <= n; ++col) {
      const double u = static_cast<double>(col) / n, t = static_cast<double>(row) / n;
      const double narrow = 0.3 * (1 - t);
      v.push_back({static_cast<float>(40.3 + 300.7 * (narrow / 2 + u * (1 - narrow))),
                   static_cast<float>(20.6 + 200.9 * (t * t * 0.4 + t * 0.6) + 13.1 * u),
                   static_cast<float>(u), static_cast<float>(t)});
    }
  std::vector<int> indices;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      const int a = row * (n + 1) + col, b = a + 1, c = a + n + 1, d = c + 1;
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
  const rt::Color ground{40, 200, 90, 255};
  auto draw = [&](rt::Renderer& r, double alpha) {
    r.fillRect({0, 0, 400, 250}, {13, 10, 26, 255}, 0.55);
    r.drawMesh("scene", 400, 250, v, indices, alpha);
  };
  for (const int scale : {1, 3})
    for (const double alpha : {1.0, 0.6}) {
      SCOPED_TRACE("x" + std::to_string(scale) + " alpha " + std::to_string(alpha));
      const int W = 400 * scale, H = 250 * scale;
      DummyWindow w(W, H);
      if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
      std::vector<Uint32> px(static_cast<std::size_t>(W) * H);
      {
        platform::SdlRenderer shown(w.renderer, lib());
        shown.setScale(scale, scale);
        shown.clear(ground);
        draw(shown, alpha);
        shown.present();
        ASSERT_EQ(SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), W * 4), 0);
      }
      platform::Canvas canvas(lib(), W, H);
      canvas.setScale(scale, scale);
      canvas.clear(ground);
      draw(canvas.renderer(), alpha);
      canvas.endFrame();
      int close = 0, off = 0, veiled = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const rt::Color c = canvas.pixel(x, y);
          const Uint32 p = px[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
          const int d = std::max({std::abs(static_cast<int>((p >> 16) & 0xff) - c.r),
                                  std::abs(static_cast<int>((p >> 8) & 0xff) - c.g),
                                  std::abs(static_cast<int>(p & 0xff) - c.b)});
          // The veil alone where no triangle lies: the corners.
          if (x < 20 * scale && y < 10 * scale) veiled += d <= 1;
          (d <= 8 ? close : off) += 1;
        }
      EXPECT_EQ(veiled, 200 * scale * scale) << "the veil differs from SDL's";
      // Those are along the outline and the picture's own edges: 1.2 % of the window at 400 x 250.
      EXPECT_LT(off, W * H / 50) << close << " close";
    }
}

TEST_F(SdlDrawing, OnceTheScreenStandsStillABigPictureTheLastFrameDidWithoutGoes) {
  // A screen faded away is not drawn in the frames that end the fade, and a still screen draws
  // no frames after them: its picture must not wait for the next change to go.
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  platform::SdlRenderer r(w.renderer, lib());
  auto frame = [&](bool big) {
    r.clear();
    if (big) r.drawImage("scene", {0, 0, 400, 250}, 1);
    r.drawImage("dot", {0, 0, 50, 50}, 1);
    r.present();
  };
  frame(true);
  r.settle();
  EXPECT_EQ(r.cachedImages(), 2u);  // both were in the last frame
  frame(false);
  EXPECT_EQ(r.cachedImages(), 2u);  // a frame without it is not enough to drop it
  r.settle();
  EXPECT_EQ(r.cachedImages(), 1u);  // the small one stays
}

TEST_F(SdlDrawing, ANewScreensPictureIsMadeOnlyOnceWhatItsFrameDoesNotDrawHasGone) {
  // A fade ends with the screen faded from gone and the next one's picture made in one frame:
  // the two must not be held at once, nor the small art of a screen left long ago beside them.
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  platform::SdlRenderer r(w.renderer, lib());
  struct Art final : rt::FrameArt {
    std::set<std::string, std::less<>> names;
    bool draws(std::string_view image) const override { return names.find(image) != names.end(); }
  } art;
  // Texts are not named by the frame: one goes once it has not been drawn for a few frames.
  TextFixture early, late;
  early.text = "left a while ago";
  late.text = "only just left";
  auto frame = [&](std::set<std::string, std::less<>> names, TextFixture* text = nullptr) {
    art.names = std::move(names);
    r.frameArt(&art);
    r.clear();
    for (const std::string& name : art.names) {
      const bool big = name == "scene" || name == "red";
      r.drawImage(name, big ? rt::Rect{0, 0, 400, 250} : rt::Rect{0, 0, 50, 50}, 1);
    }
    if (text) r.drawText(text->draw({0, 0, 200, 30}));
    r.present();
    r.frameArt(nullptr);
  };
  frame({"scene", "dot", "half"}, &early);
  for (int i = 0; i < 6; ++i) frame({"scene", "dot"});  // "half" left a while ago
  frame({"scene", "dot", "broken"}, &late);             // "broken" only just left
  EXPECT_EQ(r.cachedImages(), 4u);
  EXPECT_EQ(r.cachedTexts(), 2u);
  // The frame draws the dot after the new picture: it is kept, though not drawn in it yet.
  art.names = {"red", "dot"};
  r.frameArt(&art);
  r.clear();
  r.drawImage("red", {0, 0, 400, 250}, 1);
  EXPECT_EQ(r.cachedImages(), 3u);  // the old screen and the art long left gone; "broken" kept
  EXPECT_EQ(r.cachedTexts(), 1u);
  r.drawImage("dot", {0, 0, 50, 50}, 1);
  r.present();
  r.frameArt(nullptr);
  EXPECT_EQ(r.cachedImages(), 3u);
  EXPECT_EQ(r.imageRasterisations(), 5u);  // none made twice

  // Made between frames (a picture kept ready), nothing is known of the frame: nothing goes.
  r.prepareImage("scene", {0, 0, 400, 250});
  EXPECT_EQ(r.cachedImages(), 4u);
  // When a frame draws it first, its screen comes in: as though it were made then.
  art.names = {"scene", "dot"};
  r.frameArt(&art);
  r.clear();
  r.drawImage("scene", {0, 0, 400, 250}, 1);
  EXPECT_EQ(r.cachedImages(), 3u);  // the screen before gone; "broken" kept, as above
  r.present();
  r.frameArt(nullptr);
  EXPECT_EQ(r.imageRasterisations(), 6u);
}

TEST_F(SdlDrawing, ANewWindowSizeLetsGoOfWhatWasMadeForTheOldOne) {
  // Small art and texts are kept for hundreds of frames undrawn (they come back); made for a
  // size the window has not had for a few frames, they never do (but see above: a size
  // left and come back to at once keeps its pictures).
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  platform::SdlRenderer r(w.renderer, lib());
  TextFixture text;
  auto frame = [&](double scale, bool all) {
    r.setScale(scale, scale);
    r.clear();
    r.drawImage("dot", {0, 0, 50, 50}, 1);
    if (all) {
      r.drawImage("half", {60, 0, 50, 50}, 1);
      r.drawText(text.draw({0, 60, 200, 30}));
    }
    r.present();
  };
  frame(1, true);
  frame(1, false);
  EXPECT_EQ(r.cachedImages(), 2u);
  EXPECT_EQ(r.cachedTexts(), 1u);
  for (int i = 0; i < 6; ++i) frame(2, false);
  EXPECT_EQ(r.cachedImages(), 1u);  // the dot at the new size
  EXPECT_EQ(r.cachedTexts(), 0u);
  // Nor do they when the screen stands still at once after the change.
  frame(1, true);
  frame(2, false);
  r.settle();
  EXPECT_EQ(r.cachedImages(), 1u);
  EXPECT_EQ(r.cachedTexts(), 0u);
  // A big picture made ahead and never shown goes at once: the window's new size has its own
  // made before the frame (a window stretched as it opens would hold both). One shown stays.
  struct Scene final : rt::FrameArt {
    bool draws(std::string_view image) const override { return image == "scene"; }
  } scene;
  r.setScale(1, 1);
  r.frameArt(&scene);
  r.clear();
  r.drawImage("scene", {0, 0, 400, 250}, 1);
  r.frameArt(nullptr);
  r.present();
  r.prepareImage("top", {0, 0, 400, 250});
  const std::size_t held = r.cachedImages();
  r.setScale(2, 2);
  EXPECT_EQ(r.cachedImages(), held - 1);
  EXPECT_TRUE(r.keepImage("scene", {0, 0, 200, 125})) << "shown at the old size";
}

TEST_F(SdlDrawing, WithoutVsyncFramesAreDrawnAheadAndPresentedOnTheirDeadlines) {
  // However long each frame takes to draw, short of a period (here 3 to 7 ms in turn, or a
  // fade's 10 to 14 ms at a big window's size), it goes out on its deadline, a period after the
  // last one, and shows the game as it is at that moment; also begun as early as the window's
  // loop may begin it (woken in whole milliseconds, without a fine sleep). Frames that all
  // take well under a millisecond (a small window's) are begun on their deadlines instead and
  // go out as soon as drawn: none waits after it is drawn.
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  struct Draws {
    double shortest, step;  // ms: each frame takes shortest, + step, + 2 step, in turn
    double logic = 0;       // ms each frame's step of the game takes, before it is drawn
  };
  for (const bool early : {false, true})
    for (const Draws d : {Draws{0.2, 0.3}, Draws{0.5, 0.2, 0.45}, Draws{3, 2}, Draws{10, 2}}) {
      const double shortest = d.shortest;
      const bool direct = shortest + 2 * d.step < platform::FrameLoop::kDirectMs;
      SCOPED_TRACE("draws from " + std::to_string(shortest) + " ms" + (early ? ", begun early" : ""));
      OneSprite scene(lib(), *root_);
      rt::Runtime& runtime = scene.runtime;
      const std::shared_ptr<rt::Bitmap>& sprite = scene.sprite;
      double t = 1000;
      const rt::Runtime::FrameId moving = runtime.onEnterFrame(sprite, [&] {
        sprite->x += 1;
        t += d.logic;
      });
      platform::SdlRenderer renderer(w.renderer, lib());
      int drawn = 0;
      std::vector<double> presented, shownAt;
      int waited = 0;  // frames held after they were drawn, after the first few
      platform::FrameLoop::Hooks hooks = simulatedClock(
          t, [&] { return shortest + d.step * (drawn++ % 3); },
          [&](bool held) {
            if (held && presented.size() >= 3) ++waited;
            presented.push_back(t);
            shownAt.push_back(static_cast<double>(runtime.now()));
          });
      platform::FrameLoop loop(runtime, w.window, w.renderer, renderer, t, 60, std::move(hooks));
      for (int i = 0; i < 40; ++i) {
        if (i > 0) {
          EXPECT_TRUE(loop.inRun()) << "frame " << i;
          EXPECT_EQ(loop.earlyBy(), direct ? 0 : platform::FrameLoop::kEarlyMs) << "frame " << i;
        }
        t = std::max(t, loop.wakeAt() - (early ? loop.earlyBy() : 0));
        loop.frame(t);
      }
      ASSERT_EQ(presented.size(), 40u);
      if (direct) {
        EXPECT_EQ(waited, 0);
      }
      for (std::size_t i = 12; i < presented.size(); ++i) {
        EXPECT_NEAR(presented[i] - presented[i - 1], 1000.0 / 60, 1.0) << "frame " << i;
        // The game's clock at that moment (it steps in whole milliseconds).
        EXPECT_NEAR(shownAt[i] - shownAt[i - 1], presented[i] - presented[i - 1], 1.0) << "frame " << i;
      }
      // Once nothing moves, the next frame (a delayed call's) is begun on time, not sooner.
      runtime.stopEnterFrame(moving);
      runtime.after(sprite, 500, [&] { sprite->x += 1; });
      EXPECT_EQ(loop.earlyBy(), 0);
      EXPECT_FALSE(loop.inRun());
    }
}

TEST_F(SdlDrawing, WhileAnythingMovesTheDelayedCallsBetweenFramesKeepThemOnTheirTimes) {
  // A walker steps every second and a fuse burns down between two frames, at whole
  // milliseconds off the frames' times: while anything moves, the frames still go out a period
  // apart, each the game one frame further on, and each call has run by the frame after it.
  // (A frame at a call's own time went out up to half a period early, and those after it each a
  // step behind until the clock caught up, half a millisecond a frame.)
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  for (const double draw : {0.3, 4.0}) {  // begun on its deadline, and ahead of it
    SCOPED_TRACE("frames of " + std::to_string(draw) + " ms");
    OneSprite scene(lib(), *root_);
    rt::Runtime& runtime = scene.runtime;
    const std::shared_ptr<rt::Bitmap>& sprite = scene.sprite;
    runtime.onEnterFrame(sprite, [&] { sprite->x += 1; });
    int calls = 0;
    std::vector<rt::Ms> callsAt;
    std::function<void()> step = [&] {
      sprite->y += 1;
      callsAt.push_back(runtime.now());
      if (++calls < 12) runtime.after(sprite, 97, step);
    };
    runtime.after(sprite, 97, step);
    platform::SdlRenderer renderer(w.renderer, lib());
    double t = 1000;
    std::vector<double> presented;
    std::vector<rt::Ms> shownAt;
    platform::FrameLoop::Hooks hooks = simulatedClock(
        t, [&] { return draw; },
        [&](bool) {
          presented.push_back(t);
          shownAt.push_back(runtime.now());
        });
    platform::FrameLoop loop(runtime, w.window, w.renderer, renderer, t, 60, std::move(hooks));
    for (int i = 0; i < 80; ++i) nextFrame(loop, t);
    ASSERT_EQ(calls, 12);
    ASSERT_GE(presented.size(), 80u);
    for (std::size_t i = 12; i < presented.size(); ++i) {
      EXPECT_NEAR(presented[i] - presented[i - 1], 1000.0 / 60, 0.2) << "frame " << i;
      EXPECT_NEAR(static_cast<double>(shownAt[i] - shownAt[i - 1]), 1000.0 / 60, 1.0) << "frame " << i;
    }
    for (const rt::Ms at : callsAt) {
      const auto shown = std::lower_bound(shownAt.begin(), shownAt.end(), at);
      ASSERT_NE(shown, shownAt.end());
      EXPECT_LT(*shown - at, 17) << "the call at " << at;
    }
  }
}

TEST(SdlPresentTimes, AFrameIsExpectedToTakeWhatTheLastBigPresentsTookAPixel) {
  platform::PresentTimes times;
  const std::uint64_t whole = 2560 * 1440, small = platform::PresentTimes::kLeast - 1;
  EXPECT_EQ(times.expect(whole), 0) << "nothing known yet";
  times.took(small, 5);
  EXPECT_EQ(times.expect(whole), 0) << "a small present tells nothing of a pixel's time";
  for (const double ms : {3.0, 2.0, 40.0, 3.0, 2.5})  // one held up by the display server
    times.took(whole, ms);
  EXPECT_DOUBLE_EQ(times.expect(whole), 3.0);
  EXPECT_DOUBLE_EQ(times.expect(whole / 2), 1.5);
  EXPECT_EQ(times.expect(small), 0) << "the parts of a frame that changed";
  for (int i = 0; i < 8; ++i) times.took(whole, 1);
  EXPECT_DOUBLE_EQ(times.expect(whole), 1.0) << "only the last ones count";
}

TEST_F(SdlDrawing, AfterAFrameThatWentOutLateOrAStillScreenTheNextComesAPeriodAfterIt) {
  // A screen's first frame makes its pictures (tens of ms at a big window's size). The frame
  // after it must not follow at once, a few ms later, but a period after it went out: from a
  // still screen, and among frames on time. Frames all late keep the game's clock with the
  // wall's instead (no slow motion). A tap on a still screen that starts a fade: its first
  // frame draws little (the new screen at alpha 0), the ones after it all of the window; what
  // the still screen took to draw says nothing of them, and the second frame is on time too.
  // The first frame to show a new screen makes its pictures: late, it is followed a period
  // after, though the tap's own frame took a while (it is shown at once, and is not late).
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  struct Case {
    const char* label;
    bool fromStill;
    double before, first, rest;  // ms to draw the frames before, the first after them, the rest
    double second = -1;          // and the second, if not as the rest
  };
  for (const Case& c :
       {Case{"from a still screen", true, 3, 40, 3}, Case{"among frames on time", false, 3, 40, 3},
        Case{"every frame late", false, 25, 25, 25}, Case{"a fade from a still screen", true, 2, 0.5, 13},
        Case{"a fade into a new screen from a still one", true, 2, 2, 13, 20}}) {
    SCOPED_TRACE(c.label);
    OneSprite scene(lib(), *root_);
    rt::Runtime& runtime = scene.runtime;
    const std::shared_ptr<rt::Bitmap>& sprite = scene.sprite;
    platform::SdlRenderer renderer(w.renderer, lib());
    double t = 1000, drawTime = c.before;
    std::vector<double> presented;
    platform::FrameLoop::Hooks hooks = simulatedClock(
        t, [&] { return drawTime; }, [&](bool) { presented.push_back(t); });
    platform::FrameLoop loop(runtime, w.window, w.renderer, renderer, t, 60, std::move(hooks));
    auto next = [&] { nextFrame(loop, t); };
    auto move = [&] { runtime.onEnterFrame(sprite, [&] { sprite->x += 1; }); };
    if (c.fromStill) {
      loop.frame(t);  // the still screen, then a tap that starts something
      t += 2000;
      move();
      loop.touched(t);
    } else {
      move();
      for (int i = 0; i < 20; ++i) next();
    }
    const std::size_t firstAt = presented.size();
    const double wallBefore = t;
    const rt::Ms gameBefore = runtime.now();
    drawTime = c.first;
    next();
    const std::size_t lateAt = c.second < 0 ? firstAt : firstAt + 1;
    if (c.second >= 0) {
      drawTime = c.second;
      next();
    }
    drawTime = c.rest;
    for (int i = 0; i < 20; ++i) next();
    ASSERT_EQ(presented.size(), lateAt + 21);
    if (c.first == c.rest) {
      EXPECT_NEAR(static_cast<double>(runtime.now() - gameBefore), t - wallBefore, 30);
      continue;
    }
    for (std::size_t i = lateAt + 1; i < presented.size(); ++i)
      EXPECT_NEAR(presented[i] - presented[i - 1], 1000.0 / 60, 1.0) << "frame " << i - lateAt << " after";
  }
}

TEST_F(SdlDrawing, APresentALittleSlowerThanTheLastOnesCostsNoMoreThanItsOwnInterval) {
  // Each frame is out half a millisecond after its deadline (sent to the display server), one
  // of them 1.8 ms: late, the next is put a period after it as frames have been out, not as if
  // frames were out on their deadlines (that made the next interval longer by the usual lag;
  // begun on their deadlines, frames are out later still, by what they draw).
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  for (const double draw : {0.3, 4.0}) {  // begun on its deadline, and ahead of it
    SCOPED_TRACE("frames of " + std::to_string(draw) + " ms");
    OneSprite scene(lib(), *root_);
    rt::Runtime& runtime = scene.runtime;
    const std::shared_ptr<rt::Bitmap>& sprite = scene.sprite;
    runtime.onEnterFrame(sprite, [&] { sprite->x += 1; });
    platform::SdlRenderer renderer(w.renderer, lib());
    double t = 1000;
    constexpr std::size_t kSlow = 40;
    std::vector<double> presented;
    platform::FrameLoop::Hooks hooks = simulatedClock(
        t, [&] { return draw; },
        [&](bool) {
          t += presented.size() == kSlow ? 1.8 : 0.5;
          presented.push_back(t);
        });
    platform::FrameLoop loop(runtime, w.window, w.renderer, renderer, t, 60, std::move(hooks));
    for (int i = 0; i < 60; ++i) nextFrame(loop, t);
    ASSERT_EQ(presented.size(), 60u);
    for (std::size_t i = 20; i < presented.size(); ++i) {
      if (i == kSlow) continue;
      EXPECT_NEAR(presented[i] - presented[i - 1], 1000.0 / 60, 0.3) << "frame " << i;
    }
  }
}

TEST_F(SdlDrawing, PicturesKeptReadyAreMadeBesideTheFramesAndThenOutlastTheScreenInFront) {
  // A screen stowed off the stage, kept ready: its big picture is made on threads while the
  // screen in front animates, no frame and no turn of the loop waiting for it (on one thread,
  // once that screen stands still), and is there when the screen comes in.
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  const bool threads = platform::rasterThreads() > 1;
  HeadlessRuntime headless(lib(), *root_);
  rt::Runtime& runtime = headless.runtime;
  auto root = std::make_shared<rt::DisplayObject>(runtime);
  auto front = std::make_shared<rt::Bitmap>(runtime, "dot", 20, 20);
  auto coming = std::make_shared<rt::Bitmap>(runtime, "scene", 800, 500);
  coming->y = -500;
  root->addChild(coming);
  root->addChild(front);
  runtime.setRoot(root);
  runtime.keepReady(coming, true);
  platform::SdlRenderer renderer(w.renderer, lib());
  double t = 1000;
  platform::FrameLoop loop(runtime, w.window, w.renderer, renderer, t, 60);
  // The real time goes on meanwhile, so that threads have it to make bands in.
  auto run = [&](double ms) {
    for (const double end = t + ms; t < end; t += 5) {
      if (t >= loop.wakeAt()) loop.frame(t);
      if (loop.makeReady(t)) return true;
      SDL_Delay(1);
    }
    return false;
  };
  std::shared_ptr<int> mover;  // while held, the screen in front moves
  auto animate = [&](bool on) {
    mover = on ? std::make_shared<int>() : nullptr;
    if (on) runtime.onEnterFrame(mover, [&] { front->x += 1; });
  };
  animate(true);
  EXPECT_FALSE(run(1000)) << "made by the loop, waiting, while the screen in front animates";
  // Counted as it is done: on a busy machine its bands may all be done before this thread
  // looks again, so the making is not always seen going on.
  EXPECT_EQ(renderer.picturesMadeAside(), threads ? 1u : 0u);
  EXPECT_FALSE(loop.makingAside());
  EXPECT_EQ(renderer.imageRasterisations(), threads ? 2u : 1u);
  animate(false);
  EXPECT_EQ(run(1000), !threads) << "made on the still screen";
  EXPECT_EQ(renderer.imageRasterisations(), 2u);
  EXPECT_FALSE(run(1000)) << "made again";
  // The screen in front moves on for a while, then the one kept ready comes in: no picture is
  // made for it then.
  animate(true);
  run(2000);
  coming->y = 0;
  run(100);
  EXPECT_EQ(renderer.imageRasterisations(), 2u);
  // Let go of, it is made again when it next comes in.
  runtime.keepReady(coming, false);
  coming->y = -500;
  run(2000);
  coming->y = 0;
  run(100);
  EXPECT_EQ(renderer.imageRasterisations(), 3u);
}

TEST_F(SdlDrawing, APictureMadeAsideDrawsAsOneMadeInTheFrameWhetherItIsDoneOrNot) {
  // Finished beside the frames, or drawn while still in the making (the rest is made then),
  // the picture is the one a frame makes itself: opaque, and transparent above its first rows.
  if (platform::rasterThreads() <= 1) GTEST_SKIP() << "no threads to make pictures on";
  DummyWindow w;
  if (!w.renderer) GTEST_SKIP() << "no dummy window: " << SDL_GetError();
  for (const char* art : {"scene", "low"}) {
    SCOPED_TRACE(art);
    enum class Way { InFrame, AsideDone, AsideDrawnAtOnce };
    auto drawn = [&](Way way) {
      std::vector<Uint32> shown(400 * 250);
      platform::SdlRenderer r(w.renderer, lib());
      r.setScale(0.5, 0.5);
      const rt::Rect dest{0, 0, 800, 500};
      if (way != Way::InFrame) {
        EXPECT_FALSE(r.keepImage(art, dest));
        EXPECT_TRUE(r.makeAside(art, dest));
        // Begun: in the making, or on a busy machine done already (its bands all came in
        // before this thread looked).
        EXPECT_TRUE(r.makingAside() || r.picturesMadeAside() == 1);
      }
      for (int i = 0; way == Way::AsideDone && r.makingAside() && i < 5000; ++i) {
        SDL_Delay(1);
        r.carryOnAside();
      }
      if (way == Way::AsideDone) {
        EXPECT_FALSE(r.makingAside());
        EXPECT_TRUE(r.keepImage(art, dest));
      }
      r.clear({0, 0, 255, 255});
      r.drawImage(art, dest, 1);
      r.present();
      EXPECT_FALSE(r.makingAside());
      EXPECT_EQ(r.imageRasterisations(), 1u);
      EXPECT_EQ(SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), 400 * 4),
                0);
      return shown;
    };
    const std::vector<Uint32> inFrame = drawn(Way::InFrame);
    EXPECT_EQ(drawn(Way::AsideDone), inFrame);
    EXPECT_EQ(drawn(Way::AsideDrawnAtOnce), inFrame);
  }
}

TEST_F(SdlDrawing, ScreenshotShowsTheStageAndLeavesTheWindowsFramesAlone) {
  HeadlessRuntime headless(lib(), *root_);
  rt::Runtime& runtime = headless.runtime;
  auto root = std::make_shared<rt::DisplayObject>(runtime);
  root->addChild(std::make_shared<rt::Bitmap>(runtime, "red", 400, 250));
  runtime.setRoot(root);
  platform::Canvas window(lib(), 800, 500);
  ASSERT_TRUE(runtime.render(window.renderer()));
  window.endFrame();

  fs::path file = *root_ / "shot.png";
  std::string error;
  ASSERT_TRUE(platform::screenshot(runtime, lib(), file, error)) << error;
  EXPECT_FALSE(runtime.render(window.renderer())) << "the window still shows this very frame";
  EXPECT_GT(fs::file_size(file), 100u);
  std::ifstream png(file, std::ios::binary);
  char head[24];
  png.read(head, sizeof head);
  EXPECT_EQ(std::string(head + 1, 3), "PNG");
  auto be32 = [&](int at) {
    auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(head[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
  };
  EXPECT_EQ(be32(16), 800u);
  EXPECT_EQ(be32(20), 500u);

  EXPECT_FALSE(platform::screenshot(runtime, lib(), *root_ / "no-such-dir" / "x.png", error));
  EXPECT_NE(error.find("no-such-dir"), std::string::npos);
}

// A screenshot only ever makes a regular file of its own: it takes the place of a file or a
// link at its name (the link's target stays as it was), and refuses, at once, anything else.
TEST_F(SdlDrawing, AScreenshotIsWrittenAsARegularFileOnly) {
  struct Case {
    const char* label;
    void (*plant)(const fs::path& at, const fs::path& victim);
    bool written;
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, true},
      {"an old picture", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "old"; }, true},
      {"a link to another file",
       [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }, true},
      {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       false},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, false},
      {"a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); }, true},
  };
  HeadlessRuntime headless(lib(), *root_);
  rt::Runtime& runtime = headless.runtime;
  runtime.setRoot(std::make_shared<rt::DisplayObject>(runtime));
  const fs::path dir = *root_ / "shots";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path at = dir / "shot.png", victim = dir / "victim.txt";
    std::ofstream(victim) << "keep";
    c.plant(at, victim);
    std::string error;
    EXPECT_EQ(platform::screenshot(runtime, lib(), at, error), c.written) << error;
    if (c.written) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
      EXPECT_GT(fs::file_size(at), 100u);
    } else {
      EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    std::ifstream in(victim);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    EXPECT_TRUE(fs::exists("/dev/null") && !fs::is_regular_file("/dev/null"));
    // Nothing is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2);
  }
  std::string error;
  EXPECT_FALSE(platform::screenshot(runtime, lib(), "/dev/null", error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// ---- Sound

class SdlSound : public Assets {
 protected:
  // Mixes `n` samples at a time until some are not silent (a play begun on the feeding thread
  // sounds once read), and gives those.
  static std::vector<std::int16_t> firstHeard(platform::SdlAudio& audio, int n) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    for (int i = 0; i < 500; ++i) {
      audio.mixLocked(out.data(), n);
      if (std::any_of(out.begin(), out.end(), [](std::int16_t v) { return v != 0; })) return out;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "nothing was heard";
    return out;
  }
};

TEST_F(SdlSound, AStaleHandleNeverStopsAnotherSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SdlAudio audio(lib());
  if (!audio.open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
  int music = audio.play("beep", -1);
  int effect = audio.play("beep", 0);
  ASSERT_GE(music, 0);
  ASSERT_GE(effect, 0);
  EXPECT_NE(music, effect);
  audio.stop(music);
  EXPECT_FALSE(audio.playing(music));
  EXPECT_TRUE(audio.playing(effect));
  // The freed voice goes to the next sound; the old handle must not reach it.
  int next = audio.play("beep", -1);
  ASSERT_GE(next, 0);
  audio.stop(music);
  EXPECT_TRUE(audio.playing(next));
  audio.pauseAll(true);
  audio.pauseAll(false);
  EXPECT_TRUE(audio.playing(next));
  EXPECT_EQ(audio.play("no-such-sound", 0), -1);
}

// The device is paused so that only the test mixes; what it mixes is read straight back. The
// long sounds are read ahead by the test, as the browser's main loop does.
class SdlMixer : public Assets {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio_ = std::make_unique<platform::SdlAudio>(lib(), platform::SdlAudio::Feeding::ByCaller);
    if (!audio_->open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
    audio_->pauseAll(true);
  }
  // `n` samples as the device takes them, a callback's worth at a time, each after a feed.
  std::vector<std::int16_t> mix(int n) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(n), 1);
    for (int done = 0; done < n; done += kBlock) {
      audio_->feed();
      audio_->mix(out.data() + done, std::min(kBlock, n - done));
    }
    return out;
  }
  // The same with nobody feeding.
  std::vector<std::int16_t> mixUnfed(int n) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(n), 1);
    audio_->mix(out.data(), n);
    return out;
  }
  static constexpr int kBlock = 512;
  static bool all(const std::vector<std::int16_t>& v, std::size_t from, std::size_t to, int value) {
    for (std::size_t i = from; i < to; ++i)
      if (v[i] != value) return false;
    return true;
  }
  std::unique_ptr<platform::SdlAudio> audio_;
};

TEST_F(SdlMixer, ASoundWithAnEmptyDataChunkIsSilence) {
  for (const char* name : {"empty", "emptyOld"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(audio_->play(name, 0), -1);
    EXPECT_TRUE(all(mix(100), 0, 100, 0));
  }
}

TEST_F(SdlMixer, SoundsAddUpAndAreTurnedDownBelowFullScaleRatherThanClipped) {
  // Two quiet sounds add up as they are.
  audio_->play("quiet", 0);
  audio_->play("quiet", 0);
  EXPECT_TRUE(all(mix(100), 0, 100, 2000));
  // Two loud ones would pass full scale: they are held at the ceiling, never clipped or wrapped.
  const int a = audio_->play("loud", 0);
  audio_->play("loud", 0);
  const auto out = mix(300);  // past the end of both
  EXPECT_TRUE(all(out, 0, 100, platform::SdlAudio::kCeiling));
  EXPECT_TRUE(all(out, 100, 300, 0));  // silence after, never stale samples
  EXPECT_FALSE(audio_->playing(a));
  // Just after, a quiet sound is still turned down; once the limiter has let go, it is not.
  audio_->play("quiet", 0);
  const auto ducked = mix(100);
  EXPECT_LT(ducked[0], 600);
  EXPECT_GT(ducked[99], ducked[0]);
  mix(static_cast<int>(platform::SdlAudio::kRelease * kRate) + 100);
  // Repeats: once plus one more.
  audio_->play("quiet", 1);
  const auto twice = mix(300);
  EXPECT_TRUE(all(twice, 0, 200, 1000));
  EXPECT_TRUE(all(twice, 200, 300, 0));
}

TEST_F(SdlMixer, ALongSoundIsReadFromItsFileAndLoops) {
  const std::size_t length = 5 * kRate;
  const int music = audio_->play("long", -1);
  const auto out = mix(static_cast<int>(3 * length));
  EXPECT_TRUE(all(out, 0, out.size(), 1000));
  EXPECT_TRUE(audio_->playing(music));
  audio_->stop(music);
  EXPECT_TRUE(all(mix(100), 0, 100, 0));
}

TEST_F(SdlMixer, AStreamedFileCutShortEndsItsSoundInsteadOfLoopingOnNothing) {
  // Played, then the file shrinks under it (replaced by an update, a failing disk).
  const fs::path file = *root_ / "sounds" / "gone.wav";
  writeWav("sounds/gone.wav", 5 * kRate, 1000);
  const int music = audio_->play("gone", -1);
  ASSERT_GE(music, 0);
  fs::resize_file(file, 44 + 2 * 300);
  const auto out = mix(5000);
  EXPECT_TRUE(all(out, 0, 300, 1000));
  EXPECT_FALSE(audio_->playing(music));
}

TEST_F(SdlMixer, AnOggSoundIsDecodedAsItPlaysAndLoopsOnItsFirstSample) {
  const std::size_t length = 60 * kRate;  // the music, a minute
  const int music = audio_->play("bgSound", 1);
  ASSERT_GE(music, 0);
  const auto out = mix(static_cast<int>(2 * length + 1000));
  // The second time round is the first again, sample for sample; then it ends.
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(length),
                         out.begin() + static_cast<long>(length)));
  EXPECT_TRUE(all(out, 2 * length, out.size(), 0));
  EXPECT_FALSE(audio_->playing(music));
  // Music, not noise or silence: sfxgen sets it to -17 dBFS RMS, a lossy coder keeps that.
  double energy = 0;
  for (std::size_t i = 0; i < length; ++i) energy += static_cast<double>(out[i]) * out[i];
  const double rms = std::sqrt(energy / static_cast<double>(length)) / 32768;
  EXPECT_NEAR(20 * std::log10(rms), -17, 0.5);
}

TEST_F(SdlMixer, TheMixTakesOnlyWhatWasReadAheadAndAStreamNotFedInTimeLosesNothing) {
  // The music as its file holds it, decoded whole. It stays below the limiter's ceiling, so
  // the mix of it alone is these very samples.
  const auto whole = platform::SdlAudio::load((*root_ / "sounds" / "bgSound.ogg").string(), 1u << 30);
  ASSERT_NE(whole, nullptr);
  const auto sample = [&](std::size_t i) { return whole->samples.begin() + static_cast<long>(i); };
  // Nobody feeds: the mix gives what play() read ahead and then silence, reading nothing
  // itself; the music waits where it was, still playing.
  const int music = audio_->play("bgSound", 0);
  const std::size_t n = platform::SdlAudio::kAhead;
  const auto unfed = mixUnfed(static_cast<int>(n));
  const std::size_t lead = n - audio_->starved();
  ASSERT_GT(lead, 0u);
  ASSERT_LT(lead, n);
  EXPECT_TRUE(std::equal(unfed.begin(), unfed.begin() + static_cast<long>(lead), sample(0)));
  EXPECT_TRUE(all(unfed, lead, n, 0));
  EXPECT_TRUE(audio_->playing(music));
  // Fed again, it goes on from the next sample, through the ring round and round.
  const auto fed = mix(static_cast<int>(3 * n));
  EXPECT_TRUE(std::equal(fed.begin(), fed.end(), sample(lead)));
  EXPECT_EQ(audio_->starved(), n - lead) << "starved while fed at every callback";
}

TEST_F(SdlMixer, AnOggFileCutShortEndsItsSound) {
  const fs::path file = *root_ / "sounds" / "gone.ogg";
  fs::copy_file(*root_ / "sounds" / "crowd.ogg", file, fs::copy_options::overwrite_existing);
  const int jingle = audio_->play("gone", -1);
  ASSERT_GE(jingle, 0);
  fs::resize_file(file, fs::file_size(file) / 2);
  mix(3 * 44100);
  EXPECT_FALSE(audio_->playing(jingle));
}

TEST_F(SdlSound, AThreadOfItsOwnKeepsTheMusicAheadOfTheDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The music played with the device open, or before it opens (the thread then starts with it).
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "played before the device opened" : "played on an open device");
    using Audio = platform::SdlAudio;
    Audio audio(lib(), Audio::Feeding::Thread, later ? Audio::Opening::Later : Audio::Opening::Now);
    const int music = audio.play("bgSound", -1);
    ASSERT_GE(music, 0);
    audio.start();
    if (!audio.open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
    // The device takes its samples in real time: far more than play() read ahead.
    const std::uint64_t start = audio.mixed(), span = 4 * Audio::kAhead;
    for (int i = 0; i < 6000 && audio.mixed() - start < span; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(audio.mixed() - start, span) << "the device did not run";
    EXPECT_TRUE(audio.playing(music));
    // A busy machine may keep the thread from its work now and then, never for most of it.
    EXPECT_LT(audio.starved(), span / 2);
  }
}

TEST_F(SdlSound, LoadingConvertsOtherFormatsAndRefusesBadFiles) {
  // A tenth of a second of 22050 Hz stereo becomes a tenth of a second at 44100 Hz mono.
  auto old = platform::SdlAudio::load((*root_ / "sounds" / "old.wav").string(), 1u << 30);
  ASSERT_NE(old, nullptr);
  EXPECT_NEAR(static_cast<double>(old->samples.size()), 4410, 60);
  EXPECT_NEAR(old->samples[2000], 8000, 100);
  auto streamed = platform::SdlAudio::load((*root_ / "sounds" / "long.wav").string(), 1000);
  ASSERT_NE(streamed, nullptr);
  EXPECT_TRUE(streamed->samples.empty());
  EXPECT_EQ(streamed->length, 5u * kRate);
  write("sounds/junk.wav", "RIFF nonsense");
  EXPECT_EQ(platform::SdlAudio::load((*root_ / "sounds" / "junk.wav").string(), 0), nullptr);
  // Ogg Vorbis: streamed when long, decoded whole when short; garbage after the magic refused.
  auto jingle = platform::SdlAudio::load((*root_ / "sounds" / "crowd.ogg").string(), 1000);
  ASSERT_NE(jingle, nullptr);
  EXPECT_TRUE(jingle->vorbis);
  EXPECT_EQ(jingle->length, 2u * kRate);
  auto whole = platform::SdlAudio::load((*root_ / "sounds" / "crowd.ogg").string(), 1u << 30);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->samples.size(), 2u * kRate);
  write("sounds/junk.ogg", "OggS nonsense");
  EXPECT_EQ(platform::SdlAudio::load((*root_ / "sounds" / "junk.ogg").string(), 0), nullptr);
  EXPECT_EQ(platform::SdlAudio::load((*root_ / "sounds" / "junk.ogg").string(), 1u << 30), nullptr);
  EXPECT_EQ(platform::SdlAudio::load((*root_ / "sounds" / "missing.wav").string(), 0), nullptr);
}

// A blast's sound is asked for while its fuse burns: its first play must not read the file. The
// file is changed after it was read ahead; the play still sounds what was read.
TEST_F(SdlSound, APreparedSoundIsReadBeforeItsFirstPlay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  using Audio = platform::SdlAudio;
  for (const Audio::Feeding feeding : {Audio::Feeding::Thread, Audio::Feeding::ByCaller}) {
    const bool thread = feeding == Audio::Feeding::Thread;
    SCOPED_TRACE(thread ? "read by the feeding thread" : "read by feed()");
    writeWav("sounds/aside.wav", 100, 1000);
    Audio audio(lib(), feeding);
    if (!audio.open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
    audio.pauseAll(true);  // only the test mixes
    audio.prepare("aside");
    audio.prepare("aside");  // asked again while it is read: once
    audio.prepare("no-such-sound");
    if (!thread) {
      EXPECT_FALSE(audio.ready("aside")) << "read before feed() was called";
      audio.feed();
    }
    for (int i = 0; i < 500 && !audio.ready("aside"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(audio.ready("aside"));
    writeWav("sounds/aside.wav", 100, 3000);
    ASSERT_GE(audio.play("aside", 0), 0);
    std::vector<std::int16_t> out(100, 1);
    audio.mix(out.data(), 100);
    EXPECT_EQ(std::count(out.begin(), out.end(), 1000), 100);
    // Asked for and played at once, before or while it is read: the play has it read, as it
    // would unasked.
    audio.prepare("quiet");
    ASSERT_GE(audio.play("quiet", 0), 0);
    EXPECT_EQ(audio.play("no-such-sound", 0), -1);
    out = firstHeard(audio, 100);
    EXPECT_EQ(std::count(out.begin(), out.end(), 1000), 100);
  }
}

// On an open device with a feeding thread, no play reads a file on the caller's thread (a
// frame would wait for it): a sound's first play and every start of a streamed one are read
// there, and sound from their first sample once read. A play stopped before it began never
// sounds, nor takes the voice of the play after it.
TEST_F(SdlSound, PlaysThatReadAFileBeginOnTheFeedingThread) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  using Audio = platform::SdlAudio;
  writeWav("sounds/later.wav", 100, 1000);
  Audio audio(lib(), Audio::Feeding::Thread);
  if (!audio.open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
  audio.pauseAll(true);  // only the test mixes
  struct Case {
    const char* what;
    const char* sound;
  };
  const Case cases[] = {
      {"a held sound's first play", "quiet"},
      {"a held sound played again", "quiet"},
      {"a streamed sound's first play", "long"},
      {"a streamed sound played again", "long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int playback = audio.play(c.sound, 0);
    ASSERT_GE(playback, 0);
    EXPECT_TRUE(audio.playing(playback)) << "taken as playing while it is read";
    // Its first 100 samples whole: it sounds from its beginning.
    const std::vector<std::int16_t> out = firstHeard(audio, 100);
    EXPECT_EQ(std::count(out.begin(), out.end(), 1000), 100);
    audio.stop(playback);
  }
  const int stopped = audio.play("later", 0);
  ASSERT_GE(stopped, 0);
  audio.stop(stopped);
  EXPECT_FALSE(audio.playing(stopped));
  const int next = audio.play("later", 0);  // begun after the stopped one, from the same read
  ASSERT_GE(next, 0);
  const std::vector<std::int16_t> out = firstHeard(audio, 200);
  EXPECT_EQ(std::count(out.begin(), out.begin() + 100, 1000), 100) << "the stopped play sounded too";
  EXPECT_EQ(std::count(out.begin() + 100, out.end(), 0), 100);
  EXPECT_FALSE(audio.playing(stopped));
  EXPECT_EQ(audio.play("no-such-sound", 0), -1);
  EXPECT_EQ(audio.readByCaller(), 0u);
}

TEST_F(SdlSound, WithoutADeviceEverythingIsSilentAndHarmless) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform::SdlAudio audio(lib());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio.open());
  audio.prepare("beep");
  EXPECT_FALSE(audio.ready("beep"));
  EXPECT_EQ(audio.play("beep", 0), -1);
  audio.stop(-1);
  audio.stop(3);
  audio.pauseAll(true);
  audio.pauseAll(false);
  EXPECT_FALSE(audio.playing(0));
}

// The desktop opens the device once its first frame is on the screen; the title's music is
// asked for before that.
class SdlLateSound : public Assets {
 protected:
  using Audio = platform::SdlAudio;
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  // Files of the sounds folder this process holds open.
  static int openSoundFiles() {
    const fs::path sounds = fs::canonical(*root_ / "sounds");
    int n = 0;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
      const fs::path to = fs::read_symlink(fd.path(), ec);
      if (!ec && to.parent_path() == sounds) ++n;
    }
    return n;
  }
};

TEST_F(SdlLateSound, SoundsPlayedBeforeTheDeviceOpensSoundFromTheirBeginningOnceItDoes) {
  Audio audio(lib(), Audio::Feeding::ByCaller, Audio::Opening::Later);
  EXPECT_FALSE(audio.open());
  const int effect = audio.play("quiet", 0), music = audio.play("long", 0), stopped = audio.play("long", -1);
  ASSERT_GE(effect, 0);
  ASSERT_GE(music, 0);
  ASSERT_GE(stopped, 0);
  EXPECT_TRUE(audio.playing(effect));
  audio.stop(stopped);
  EXPECT_FALSE(audio.playing(stopped));
  EXPECT_EQ(openSoundFiles(), 1) << "a stopped sound keeps its file open";
  // Paused, so that only the test mixes once the device is open.
  audio.pauseAll(true);
  audio.start();
  if (!audio.open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
  audio.start();  // once only
  ASSERT_TRUE(audio.devicePaused());
  std::vector<std::int16_t> out(1000, 1);
  audio.feed();
  audio.mix(out.data(), static_cast<int>(out.size()));
  // Both from their first sample: the effect's 100 over the music, then the music alone.
  EXPECT_EQ(std::count(out.begin(), out.begin() + 100, 2000), 100);
  EXPECT_EQ(std::count(out.begin() + 100, out.end(), 1000), 900);
  EXPECT_FALSE(audio.playing(effect));
  EXPECT_TRUE(audio.playing(music));
}

TEST_F(SdlLateSound, TheDeviceOpensAsPauseAllLeftIt) {
  struct Case {
    const char* what;
    std::vector<bool> pauses;
    bool paused;
  };
  const Case cases[] = {
      {"never paused", {}, false},
      {"paused (hidden before the first frame)", {true}, true},
      {"paused, then resumed", {true, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Audio audio(lib(), Audio::Feeding::Thread, Audio::Opening::Later);
    ASSERT_GE(audio.play("beep", -1), 0);
    for (const bool p : c.pauses) audio.pauseAll(p);
    audio.start();
    if (!audio.open()) GTEST_SKIP() << "SDL's dummy audio device did not open";
    EXPECT_EQ(audio.devicePaused(), c.paused);
  }
}

TEST_F(SdlLateSound, ADeviceThatWillNotOpenLetsGoOfWhatWaitedForIt) {
  Audio audio(lib(), Audio::Feeding::Thread, Audio::Opening::Later);
  const int effect = audio.play("quiet", -1), music = audio.play("long", -1);
  ASSERT_GE(effect, 0);
  ASSERT_GE(music, 0);
  EXPECT_EQ(openSoundFiles(), 1);
  audio.pauseAll(true);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  audio.start();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio.open());
  EXPECT_FALSE(audio.playing(effect));
  EXPECT_FALSE(audio.playing(music));
  EXPECT_EQ(openSoundFiles(), 0) << "the music's file is still open";
  // Silent from then on, as with no device from the start: it is not tried again.
  audio.start();
  audio.pauseAll(false);
  EXPECT_FALSE(audio.open());
  EXPECT_EQ(audio.play("beep", 0), -1);
  EXPECT_EQ(audio.play("long", 0), -1);
  EXPECT_EQ(openSoundFiles(), 0);
}

}  // namespace
