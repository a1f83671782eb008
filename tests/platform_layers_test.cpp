// Cached layers in the SDL renderer, drawn into an in-memory canvas with SDL's software
// renderer: a layer shows exactly what drawing its parts would, translucent parts included,
// and it is made again only when what it shows has changed and held still.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/sdl/canvas.h"
#include "runtime/display.h"
#include "runtime/runtime.h"

namespace fs = std::filesystem;

namespace {

class Layers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("gravok-layers-" + std::to_string(::getpid())));
    for (const char* d : {"art", "clips", "sounds"}) fs::create_directories(*root_ / d);
    // An opaque square with a pattern, a translucent disc and a square with a soft edge.
    write("art/tile.svg",
          "<rect width='10' height='10' fill='#3060c0'/><rect width='5' height='5' fill='#f0d020'/>");
    write("art/glass.svg", "<circle cx='5' cy='5' r='4.5' fill='#ff2000' fill-opacity='0.45'/>");
    write("art/soft.svg", "<rect x='0.5' y='0.5' width='9' height='9' fill='#20c040' opacity='0.8'/>");
    lib_ = new rt::AssetLibrary(*root_);
  }
  static void TearDownTestSuite() {
    delete lib_;
    fs::remove_all(*root_);
    delete root_;
  }
  static void write(const std::string& rel, const std::string& body) {
    std::ofstream(*root_ / rel) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' "
                                   "viewBox='0 0 10 10'>"
                                << body << "</svg>";
  }

  // A stage of tiles with translucent things on and between them, at a fractional position and
  // scale, so that edges fall inside pixels.
  std::shared_ptr<rt::DisplayObject> scene(rt::Runtime& r, bool cached) {
    auto root = std::make_shared<rt::DisplayObject>(r);
    for (int i = 0; i < 6; ++i) {
      auto t = std::make_shared<rt::Bitmap>(r, i % 2 ? "tile" : "soft", 30, 30);
      t->x = 10.5 + 29 * i;
      t->y = 20.25;
      t->cacheAsBitmap = cached;
      root->addChild(t);
    }
    auto glass = std::make_shared<rt::Bitmap>(r, "glass", 40, 40);
    glass->x = 47.3;
    glass->y = 12.6;
    glass->alpha = 0.7;
    glass->cacheAsBitmap = cached;
    root->addChild(glass);
    return root;
  }

  static inline fs::path* root_ = nullptr;
  static inline rt::AssetLibrary* lib_ = nullptr;
};

TEST_F(Layers, ALayerShowsWhatDrawingItsPartsWouldTranslucentPartsIncluded) {
  for (double scale : {1.0, 1.7}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const int w = static_cast<int>(240 * scale), h = static_cast<int>(80 * scale);
    rt::NullAudio audio;
    rt::NullFiles files;
    rt::Runtime direct(*lib_, rt::Options{}, audio, files), layered(*lib_, rt::Options{}, audio, files);
    direct.setRoot(scene(direct, false));
    layered.setRoot(scene(layered, true));
    platform::Canvas a(*lib_, w, h), b(*lib_, w, h);
    for (auto* c : {&a, &b}) {
      c->setScale(scale, scale);
      c->clear({90, 40, 120, 255});
    }
    direct.render(a.renderer());
    a.endFrame();
    layered.render(b.renderer());
    b.endFrame();
    ASSERT_EQ(b.stats().layerRedraws, 1u);
    int worst = 0, differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const rt::Color p = a.pixel(x, y), q = b.pixel(x, y);
        const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        worst = std::max(worst, d);
        differing += d > 0;
      }
    // Rounding of colours divided back by their alpha: a step or two, never a visible seam.
    EXPECT_LE(worst, 3) << differing << " pixels differ";
  }
}

TEST_F(Layers, ALayerIsMadeAgainOnlyOnceWhatItShowsHoldsStill) {
  rt::NullAudio audio;
  rt::NullFiles files;
  rt::Runtime r(*lib_, rt::Options{}, audio, files);
  auto root = scene(r, true);
  // Moving every frame beside the layer, so that every frame is drawn.
  auto mover = std::make_shared<rt::Bitmap>(r, "tile", 10, 10);
  mover->y = 60;
  root->addChild(mover);
  r.setRoot(root);
  platform::Canvas canvas(*lib_, 240, 80);
  auto frame = [&] {
    mover->x += 1;
    canvas.clear();
    r.render(canvas.renderer());
    canvas.endFrame();
    return canvas.stats().layerRedraws;
  };
  struct Step {
    const char* what;
    double x;  // of the first tile
    std::uint64_t made;
  };
  const std::vector<Step> steps = {
      {"first sight", 10.5, 1},          {"unchanged", 10.5, 1},  {"moved", 11, 1},
      {"moving every frame", 12, 1},     {"still moving", 13, 1}, {"held still", 13, 2},
      {"and shown from then on", 13, 2},
  };
  for (const Step& s : steps) {
    root->children().front()->x = s.x;
    EXPECT_EQ(frame(), s.made) << s.what;
  }
}

}  // namespace
