// In-process speed of the game: a whole level played headless, and the update and the draw
// of one frame of the busiest scene. Drawing goes through the SDL renderer into an in-memory
// image with SDL's software renderer, the path the game takes on a machine without a GPU.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/sdl/canvas.h"
#include "scene.h"
#include "support/bot.h"

namespace {

// Level 9 (three walkers and the turret) as the tests' bot plays it from its banner to the
// door, recorded once and played back on a fresh game of the same seed each time, so that
// only the game is timed and not the bot's thinking. Virtual time over wall time, with no
// drawing; the level's end is checked on every run. Its end saves the progress file, synced to
// the device it is on: with the documents folder under `base`.
void playedLevel(benchmark::State& state, const std::filesystem::path& base) {
  static const testing_support::PlayedLevel played = [] {
    testing_support::PlayedLevel p = testing_support::playLevel(9, 3);
    if (!p.won) throw std::runtime_error("the bot did not win level 9: " + p.why);
    return p;
  }();
  rt::Ms played_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<testing_support::Game>(testing_support::PlayedLevel::options(3, base));
    g->script(played.before);
    const rt::Ms from = g->runtime.now();
    state.ResumeTiming();
    g->script(played.play);
    state.PauseTiming();
    if (g->runtime.now() != played.endMs || !testing_support::wonLevel(g->events())) {
      state.SkipWithError("the played-back level did not end as the bot's game did");
      break;
    }
    played_ms += g->runtime.now() - from;
    std::filesystem::remove_all(g->documents());
    g.reset();
    state.ResumeTiming();
  }
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(played_ms) / 1000.0, benchmark::Counter::kIsRate);
  // Virtual seconds of play in one run.
  state.counters["level_s"] =
      benchmark::Counter(static_cast<double>(played_ms) / 1000.0, benchmark::Counter::kAvgIterations);
}

// The game's own speed: the documents in memory where the system has a memory-backed folder
// (the save makes all its calls, but its sync does not wait for a disk).
void BM_PlayedLevelHeadless(benchmark::State& state) {
  std::error_code ec;
  const std::filesystem::path shm = "/dev/shm";
  playedLevel(state, std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path());
}
BENCHMARK(BM_PlayedLevelHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the documents in the temporary folder, usually on a disk: what the save's sync
// adds, which depends on the device and on whatever else writes to it.
void BM_PlayedLevelHeadlessSavingToDisk(benchmark::State& state) {
  playedLevel(state, std::filesystem::temp_directory_path());
}
BENCHMARK(BM_PlayedLevelHeadlessSavingToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs `step` once per iteration on a scene of play (walkers, turret, HUD, and a double blast
// going off on the way), built again (untimed) every 120 frames, before its figure is hit.
template <class Step>
void overBusyScene(benchmark::State& state, Step step) {
  std::unique_ptr<bench::BusyScene> scene;
  auto prepare = [&] {
    scene = std::make_unique<bench::BusyScene>();
    scene->dodge(bench::BusyScene::Bomb::Double);
    scene->frames(60);
  };
  prepare();
  int left = 120;
  for (auto _ : state) {
    if (left-- == 0) {
      state.PauseTiming();
      prepare();
      left = 120;
      state.ResumeTiming();
    }
    step(*scene);
  }
}

// One frame of play.
void BM_UpdateFrame(benchmark::State& state) {
  overBusyScene(state, [](bench::BusyScene& scene) { scene.frame(); });
}
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);

// One frame drawn while the double blast shows, at the design size and stretched to 1920 x 1080.
void BM_DrawFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  bench::BusyScene scene;
  scene.dodge(bench::BusyScene::Bomb::Double);
  scene.frames(120);
  platform::Canvas canvas(scene.runtime().assets(), w, h);
  canvas.setScale(w / rt::Runtime::kDesignWidth, h / rt::Runtime::kDesignHeight);
  for (auto _ : state) {
    canvas.clear();
    scene.runtime().render(canvas.renderer());
    canvas.endFrame();
  }
  state.counters["layer_redraws"] = static_cast<double>(canvas.stats().layerRedraws);
}
BENCHMARK(BM_DrawFrame)->Args({800, 500})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Update and draw together, as a window does it every frame of play.
void BM_UpdateAndDrawFrame(benchmark::State& state) {
  const rt::AssetLibrary assets(bench::assetsDir());
  platform::Canvas canvas(assets, 800, 500);
  overBusyScene(state, [&](bench::BusyScene& scene) {
    scene.frame();
    canvas.clear();
    scene.runtime().render(canvas.renderer());
    canvas.endFrame();
  });
}
BENCHMARK(BM_UpdateAndDrawFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
