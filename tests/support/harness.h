#pragma once

// A whole game on the virtual clock, with no window and no sound device, as the automation
// driver runs it. Tests drive it by path, tap, key and wait, and read the state directly.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "level/level_controller.h"
#include "platform/posix/posix_files.h"
#include "runtime/driver.h"
#include "runtime/event_log.h"
#include "runtime/runtime.h"

namespace testing_support {

inline const rt::AssetLibrary& assets() {
  static const rt::AssetLibrary lib(GRAVOK_TEST_ASSETS);
  return lib;
}

// A fresh, empty folder under `base` (by default the system's temporary folder).
inline std::filesystem::path freshDir(
    const std::string& tag, const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
  static int counter = 0;
  auto p = base / ("gravok-test-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

struct Game {
  explicit Game(rt::Options o = defaults())
      : runtime(assets(), withDocs(std::move(o)), audio, files), driver(runtime, out, {}) {
    runtime.setRoot(game::createMain(runtime));
  }
  static rt::Options defaults() {
    rt::Options o;
    o.headless = true;
    o.seed = 1;
    o.bannerUnit = "test-unit";
    return o;
  }
  static rt::Options withDocs(rt::Options o) {
    if (o.documents.empty()) o.documents = freshDir("docs");
    return o;
  }

  rt::DisplayObject* find(const std::string& path) const { return driver.find(path); }
  template <class T>
  T* as(const std::string& path) const {
    return dynamic_cast<T*>(find(path));
  }
  // Taps the centre of the object at `path`, routed by hit testing; false when nothing is there.
  bool tap(const std::string& path) {
    rt::DisplayObject* o = find(path);
    if (!o) return false;
    rt::Rect b = o->bounds();
    runtime.pointerDown(b.x + b.w / 2, b.y + b.h / 2);
    runtime.pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    return true;
  }
  void key(int code) { runtime.keyDown(code); }
  void wait(rt::Ms ms) { runtime.advance(ms); }
  // Runs script lines through the driver and returns what it printed.
  std::string script(const std::string& lines) {
    out.str("");
    std::istringstream in(lines);
    driver.run(in);
    return out.str();
  }
  nlohmann::json events() { return runtime.log().take(); }
  // Opens level n as a player does: Play on the title, point n once the level-select screen is
  // in, and the time the level takes to fade in. The level is still behind its intro banner;
  // null when it could not be opened (not unlocked, say).
  game::LevelController* enterLevel(int n) {
    const std::string level = "_level" + std::to_string(n);
    if (!tap("_coperta/playbtn")) return nullptr;
    wait(3500);
    if (!tap("_selectLevel/point" + std::to_string(n))) return nullptr;
    wait(3000);
    return as<game::LevelController>(level);
  }
  // enterLevel, then the banner tapped and its slide over: the figure is on the board, the
  // countdown running.
  game::LevelController* playLevel(int n) {
    game::LevelController* lc = enterLevel(n);
    if (!lc || !tap("_level" + std::to_string(n) + "/_medievalBanner")) return nullptr;
    wait(1100);
    return lc;
  }
  const std::filesystem::path& documents() const { return runtime.options().documents; }

  rt::NullAudio audio;
  platform::PosixFiles files;
  rt::Runtime runtime;
  std::ostringstream out;
  rt::Driver driver;
};

}  // namespace testing_support
