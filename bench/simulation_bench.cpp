// In-process speed of the game: a whole level simulated headless, and the update and the draw
// of one frame of the busiest scene. Drawing goes through the SDL renderer into an in-memory
// image with SDL's software renderer, the path the game takes on a machine without a GPU.

#include <benchmark/benchmark.h>

#include "platform/sdl/canvas.h"
#include "scene.h"

namespace {

constexpr rt::Ms kLevelMs = 120000;

// Virtual time over wall time for 120 s of level 9 played by the driver with no drawing.
void BM_WholeLevelHeadless(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bench::BusyScene scene;
    state.ResumeTiming();
    scene.play("wait " + std::to_string(kLevelMs) + "\n");
    benchmark::DoNotOptimize(scene.level().countdown_number);
  }
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kLevelMs / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeLevelHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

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
