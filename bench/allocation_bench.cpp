// Heap allocations per frame once a level is in play, counted by replacing the global
// operator new for this program. The figure that has a budget is steady play (walkers
// walking, the turret firing, the HUD ticking): it must be 0. Frames of a double blast and
// drawn frames are counted too, to keep an eye on them.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "actors/player.h"
#include "platform/sdl/canvas.h"
#include "scene.h"

namespace {
std::atomic<std::uint64_t> allocations{0};

void* allocate(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t n, std::align_val_t a) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
  return allocate(n);
}
void* operator new[](std::size_t n) {
  return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace {

// Counts over the timed frames only; the scene is built and warmed up before.
template <class Step>
void countFrames(benchmark::State& state, Step step) {
  std::uint64_t counted = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    step();
    counted += allocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
}

// Steady play once the figure has stepped aside, then steps up and down every 450 ms as a
// player would (each step disarms its controls and arms them again): 2 s of frames, before the
// turret's hit ends the level.
void BM_AllocationsInPlay(benchmark::State& state) {
  bench::BusyScene scene;
  scene.dodge(bench::BusyScene::Bomb::None);
  scene.frames(60);
  int frame = 0, steps = 0;
  const game::playerA& figure = *scene.level()._playerA;
  countFrames(state, [&] {
    const int row = figure.i_tempNR_TOfindPlayerAintoBoardArray;
    if (frame % 27 == 0) scene.runtime().keyDown(frame / 27 % 2 == 0 ? 38 : 40);
    ++frame;
    scene.frame();
    steps += figure.i_tempNR_TOfindPlayerAintoBoardArray != row;
  });
  state.counters["steps"] = steps;  // the keys did move the figure
}
BENCHMARK(BM_AllocationsInPlay)->Iterations(120);

// The frames of a double blast: its clips are made as it goes off.
void BM_AllocationsWithDoubleBlast(benchmark::State& state) {
  bench::BusyScene scene;
  scene.dodge(bench::BusyScene::Bomb::Double);
  scene.frames(90);
  countFrames(state, [&] { scene.frame(); });
}
BENCHMARK(BM_AllocationsWithDoubleBlast)->Iterations(90);

// A drawn frame of play, into the software canvas (SDL's own allocations are not counted).
void BM_AllocationsPerDrawnFrame(benchmark::State& state) {
  bench::BusyScene scene;
  scene.dodge(bench::BusyScene::Bomb::None);
  scene.frames(60);
  const rt::AssetLibrary assets(bench::assetsDir());
  platform::Canvas canvas(assets, 800, 500);
  auto draw = [&] {
    canvas.clear();
    scene.runtime().render(canvas.renderer());
    canvas.endFrame();
  };
  for (int i = 0; i < 3; ++i) draw();  // art and text made once
  countFrames(state, [&] {
    scene.frame();
    draw();
  });
}
BENCHMARK(BM_AllocationsPerDrawnFrame)->Iterations(120);

}  // namespace

BENCHMARK_MAIN();
