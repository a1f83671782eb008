// The game draws nothing while nothing moves: the title once its intro has played and the
// level select once its fade has ended draw no frame, frame after frame, and have nothing
// scheduled that would wake a window. In play, the board is
// drawn from cached layers that are made again only when a brick is cleared.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "app/app.h"
#include "level/level_controller.h"
#include "platform/posix/posix_files.h"
#include "runtime/driver.h"
#include "runtime/runtime.h"

namespace {

namespace fs = std::filesystem;

// Counts layers offered and drawn, and draws nothing. Like the SDL renderer it keeps a picture
// of every version it drew and shows it whatever slot it comes in.
struct Counting final : rt::Renderer {
  int layers = 0, layersDrawn = 0;
  std::set<std::uint64_t> kept;
  void drawImage(const std::string&, const rt::Rect&, double) override {}
  void drawText(const rt::TextDraw&) override {}
  void fillRect(const rt::Rect&, rt::Color, double) override {}
  void drawMesh(const std::string&, double, double, const std::vector<rt::MeshVertex>&,
                const std::vector<int>&, double) override {}
  LayerDraw beginLayer(int, std::uint64_t version, const rt::Rect&, double) override {
    ++layers;
    if (!kept.insert(version).second) return LayerDraw::Kept;
    ++layersDrawn;
    return LayerDraw::Make;
  }
  bool showsLastFrame() const override { return true; }
};

class Game : public ::testing::Test {
 protected:
  Game() : docs_(fs::temp_directory_path() / ("gravok-idle-" + std::to_string(::getpid()))) {
    fs::create_directories(docs_ / "gravok");
    std::ofstream(docs_ / "gravok" / "level.txt") << "9";
    rt::Options o;
    o.headless = true;
    o.seed = 7;
    o.documents = docs_;
    runtime_ = std::make_unique<rt::Runtime>(assets_, o, audio_, files_);
    runtime_->setRoot(game::createMain(*runtime_));
    driver_ = std::make_unique<rt::Driver>(*runtime_, out_, nullptr);
  }
  ~Game() override {
    driver_.reset();
    runtime_.reset();
    fs::remove_all(docs_);
  }
  void play(const std::string& script) {
    std::istringstream in(script);
    driver_->run(in);
  }
  // Frames (of 60 a second) over `ms` that were drawn.
  int drawnFrames(rt::Ms ms) {
    int drawn = 0;
    for (rt::Ms t = 0; t < ms; t += 17) {
      runtime_->advance(17);
      if (runtime_->render(renderer_)) ++drawn;
    }
    return drawn;
  }

  fs::path docs_;
  rt::AssetLibrary assets_{GRAVOK_TEST_ASSETS};
  rt::NullAudio audio_;
  platform::PosixFiles files_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::ostringstream out_;
  std::unique_ptr<rt::Driver> driver_;
  Counting renderer_;
};

TEST_F(Game, TheTitleAndTheLevelSelectStandStillOnceTheirAnimationsEnd) {
  EXPECT_GT(drawnFrames(2500), 20) << "the title's intro plays";
  EXPECT_EQ(drawnFrames(5000), 0) << "the title after its intro";
  EXPECT_FALSE(runtime_->animating());
  EXPECT_EQ(runtime_->nextDue(), std::numeric_limits<double>::infinity()) << "nothing to wake up for";
  play("tap _coperta/playbtn\n");
  EXPECT_GT(drawnFrames(4000), 30) << "the fade to the level select";
  EXPECT_EQ(drawnFrames(5000), 0) << "the level select";
  EXPECT_FALSE(runtime_->animating());
  EXPECT_EQ(runtime_->nextDue(), std::numeric_limits<double>::infinity()) << "nothing to wake up for";
}

TEST_F(Game, TheBoardIsDrawnFromLayersMadeAgainOnlyWhenABrickIsCleared) {
  play(
      "tap _coperta/playbtn\nwait 3600\ntap _selectLevel/point9\nwait 3500\ntap _level9/_medievalBanner\n"
      "wait 1100\n");
  auto* level = dynamic_cast<game::LevelController*>(driver_->find("_level9"));
  ASSERT_NE(level, nullptr);
  drawnFrames(100);
  renderer_.layersDrawn = renderer_.layers = 0;
  drawnFrames(500);  // walkers walking, the turret firing
  EXPECT_GT(renderer_.layers, 0);
  EXPECT_EQ(renderer_.layersDrawn, 0) << "nothing of the board changed";

  // The cell right of the figure's start is a brick on this board.
  ASSERT_EQ(level->level[1][4], game::kBrick);
  level->clearBrick(1, 4);
  const int before = renderer_.layersDrawn;
  drawnFrames(34);
  EXPECT_GE(renderer_.layersDrawn - before, 1);
  EXPECT_LE(renderer_.layersDrawn - before, 2) << "the layers the cleared cell stood in, once";
}

}  // namespace
