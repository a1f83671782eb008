#pragma once

// The game's busiest scene, built headless the way a player reaches it: the title's Play, the
// level select's ninth point, the banner of level 9. Play then has three walkers walking, the
// turret firing and the HUD ticking; dodge() moves the figure and may add a blast.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "level/level_controller.h"
#include "platform/posix/posix_files.h"
#include "runtime/driver.h"
#include "runtime/runtime.h"

namespace bench {

inline const char* assetsDir() {
  return GRAVOK_BENCH_ASSETS;
}

// A documents folder of this process's own, with level 9 open.
inline std::filesystem::path documents() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("gravok-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "gravok");
    std::ofstream(d / "gravok" / "level.txt") << "9";
    return d;
  }();
  return dir;
}

class BusyScene {
 public:
  explicit BusyScene(std::uint64_t seed = 1)
      : assets_(assetsDir()), runtime_(assets_, options(seed), audio_, files_) {
    runtime_.setRoot(game::createMain(runtime_));
    driver_ = std::make_unique<rt::Driver>(runtime_, out_, nullptr);
    play(
        "tap _coperta/playbtn\nwait 3600\ntap _selectLevel/point9\nwait 3500\n"
        "tap _level9/_medievalBanner\nwait 1100\n");
    level_ = dynamic_cast<game::LevelController*>(driver_->find("_level9"));
  }

  rt::Runtime& runtime() { return runtime_; }
  game::LevelController& level() { return *level_; }

  // Lines of the automation driver, waits on the virtual clock.
  void play(const std::string& script) {
    std::istringstream in(script);
    driver_->run(in);
  }

  // One display frame: the clock moves to the runtime's next frame, the first one due after
  // now (frames fall on whole milliseconds, rounded down: 0, 16, 33, 50, ...).
  void frame() {
    const rt::Ms now = runtime_.now();
    rt::Ms k = now * 60 / 1000;
    while (k * 1000 / 60 <= now) ++k;
    runtime_.advance(k * 1000 / 60 - now);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  enum class Bomb { None, Standard, Double };
  // The start of what bench/run's script does in the window: two steps right, (a bomb,) back
  // and down out of the blast's reach, which also dodges the turret's first shots. `Double`
  // hands the figure the power-up at once (the window's script walks onto it, seconds later):
  // the double blast shows seven clips and clears three bricks. Ends kDodgeMs after it began; a bomb goes off
  // kBlastInMs after that.
  static constexpr rt::Ms kDodgeMs = 2250;
  static constexpr rt::Ms kBlastInMs = 1650;
  void dodge(Bomb bomb) {
    if (bomb == Bomb::Double) level_->_thunderAFostLuat = true;
    play(std::string("key 39\nwait 450\nkey 39\nwait 450\n") + (bomb == Bomb::None ? "" : "key 32\n") +
         "wait 450\nkey 37\nwait 450\nkey 37\nwait 450\nkey 40\n");
  }

 private:
  static rt::Options options(std::uint64_t seed) {
    rt::Options o;
    o.headless = true;
    o.seed = seed;
    o.documents = documents();
    o.adsSupported = true;
    return o;
  }
  rt::AssetLibrary assets_;
  rt::NullAudio audio_;
  platform::PosixFiles files_;
  rt::Runtime runtime_;
  std::ostringstream out_;
  std::unique_ptr<rt::Driver> driver_;
  game::LevelController* level_ = nullptr;
};

}  // namespace bench
