#include "platform/web/web_window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/sdl/frame_loop.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_ptrs.h"

namespace platform::web {

namespace {

// The browser calls step() at each of its animation frames (that is the waiting); everything
// else is the frame loop's, as on the desktop.
struct WebWindow {
  WebWindow(rt::Runtime& runtime, WebWindowConfig config) : rt(runtime), cfg(std::move(config)) {}
  rt::Runtime& rt;
  WebWindowConfig cfg;
  WindowPtr window;
  RendererPtr sdlRenderer;
  std::unique_ptr<SdlRenderer> renderer;
  std::optional<FrameLoop> loop;

  void step() {
    loop->lookAtPads(emscripten_get_now());
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      // SDL's copy of a visibility change, a frame late: it was handled as it happened.
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_SHOWN))
        continue;
      loop->handle(e, emscripten_get_now());
    }
    // An animation frame comes about once a display period: whatever falls due before the
    // next one is shown in this one.
    const double now = emscripten_get_now(), due = loop->deadline();
    if (due < now + loop->period())
      loop->frame(std::max(now, due));
    else
      loop->makeReady(now);  // a still screen's spare time: one picture kept ready per animation frame
    if (rt.exitRequested()) {
      emscripten_cancel_main_loop();
      if (cfg.afterStep) cfg.afterStep();
      if (cfg.onExit) cfg.onExit();
      return;
    }
    if (cfg.afterStep) cfg.afterStep();
  }
};

std::unique_ptr<WebWindow> current;

void stepCurrent() {
  if (current) current->step();
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (!current) return EM_FALSE;
  SDL_Event shown{};
  shown.type = SDL_WINDOWEVENT;
  shown.window.event = e->hidden ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
  current->loop->handle(shown, emscripten_get_now());
  return EM_FALSE;
}

}  // namespace

void startWindow(rt::Runtime& rt, const rt::AssetLibrary& assets, WebWindowConfig cfg) {
  // A tap is a touch only: no mouse click may follow it, nor a touch a click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    throw std::runtime_error(sdlError("cannot start the canvas"));
  SdlLibraries::ensure();

  auto w = std::make_unique<WebWindow>(rt, std::move(cfg));
  // The page sizes the canvas with CSS: a size other than its CSS size tells SDL to follow the
  // CSS size (and the device pixel ratio) from then on.
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  int openW = static_cast<int>(cssW) + 1, openH = static_cast<int>(cssH) + 1;
  w->window = sdlCheck(
      SDL_CreateWindow("gravok", 0, 0, openW, openH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI),
      "cannot open the canvas");
  SDL_Renderer* r = SDL_CreateRenderer(w->window.get(), -1, SDL_RENDERER_ACCELERATED);
  if (r == nullptr) r = SDL_CreateRenderer(w->window.get(), -1, SDL_RENDERER_SOFTWARE);
  w->sdlRenderer = sdlCheck(r, "cannot draw on the canvas");
  w->renderer = std::make_unique<SdlRenderer>(w->sdlRenderer.get(), assets);
  w->loop.emplace(rt, w->window.get(), w->sdlRenderer.get(), *w->renderer, emscripten_get_now(), 0);
  current = std::move(w);
  // 0 frames a second: one step per animation frame of the browser. No simulated infinite
  // loop: this may run from a callback, and the caller's state lives on.
  emscripten_set_main_loop(stepCurrent, 0, 0);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
  // A page opened in the background starts paused.
  EmscriptenVisibilityChangeEvent now{};
  if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.hidden)
    visibilityChanged(0, &now, nullptr);
}

void pressBack() {
  if (!current) return;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  current->loop->handle(key, emscripten_get_now());
}

}  // namespace platform::web
