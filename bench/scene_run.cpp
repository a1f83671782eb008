// Runs the busiest scene for a given span of virtual time, for instruction counts under
// callgrind (bench/run collects inside runScene only, so building the scene is not counted):
//   scene_run SECONDS [--draw]
// With --draw every frame is also drawn into an 800 x 500 software canvas.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/canvas.h"
#include "scene.h"

// Not inlined, so that callgrind can be told to count inside it alone.
extern "C" __attribute__((noinline)) void runScene(bench::BusyScene& scene, platform::Canvas* canvas,
                                                   int frames) {
  for (int i = 0; i < frames; ++i) {
    scene.frame();
    if (canvas) {
      canvas->clear();
      scene.runtime().render(canvas->renderer());
      canvas->endFrame();
    }
  }
}

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
  const bool draw = argc > 2 && std::strcmp(argv[2], "--draw") == 0;
  bench::BusyScene scene;
  scene.dodge(bench::BusyScene::Bomb::Double);
  const rt::AssetLibrary assets(bench::assetsDir());
  platform::Canvas canvas(assets, 800, 500);
  if (draw) {  // art and text are made once, before counting
    canvas.clear();
    scene.runtime().render(canvas.renderer());
    canvas.endFrame();
  }
  runScene(scene, draw ? &canvas : nullptr, static_cast<int>(seconds * 60));
  std::printf("%g\n", seconds);
  return 0;
}
