#include "platform/web/web_window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/sdl/pointer_input.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_ptrs.h"
#include "platform/sdl/window.h"

namespace platform::web {

namespace {

struct WebWindow {
  WebWindow(rt::Runtime& runtime, WebWindowConfig config) : rt(runtime), cfg(std::move(config)) {}
  rt::Runtime& rt;
  WebWindowConfig cfg;
  WindowPtr window;
  RendererPtr sdlRenderer;
  std::unique_ptr<SdlRenderer> renderer;
  FrameClock clock;
  double last = 0;
  bool paused = false;
  bool redraw = true;
  PointerInput pointer{rt};

  void setPaused(bool p) {
    if (p == paused) return;
    paused = p;
    if (p) pointer.cancel();
    rt.audio().pauseAll(p);
    last = emscripten_get_now();  // the time away is not the game's time
    redraw = true;
  }

  void handle(const SDL_Event& e) {
    if (pointer.handle(e, window.get())) return;
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.repeat == 0) rt.keyDown(keyCode(e.key.keysym.sym));
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_HIDDEN:  // the tab or the whole browser went to the background
            setPaused(true);
            break;
          case SDL_WINDOWEVENT_SHOWN:
            setPaused(false);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            pointer.cancel();
            break;
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
            redraw = true;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }

  void step() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
    double now = emscripten_get_now();
    double elapsed = now - last;
    last = now;
    if (!paused && !rt.exitRequested()) {
      if (std::int64_t ms = clock.tick(elapsed); ms > 0) rt.advance(ms);
    }
    if (rt.exitRequested()) {
      emscripten_cancel_main_loop();
      if (cfg.afterStep) cfg.afterStep();
      if (cfg.onExit) cfg.onExit();
      return;
    }
    if (!paused && (redraw || rt.needsRedraw())) {
      int pw = 0, ph = 0;
      SDL_GetRendererOutputSize(sdlRenderer.get(), &pw, &ph);
      Scale s = stageScale(pw, ph);
      renderer->setScale(s.x, s.y);
      renderer->clear();
      rt.render(*renderer);
      renderer->present();
      redraw = false;
    }
    if (cfg.afterStep) cfg.afterStep();
  }
};

std::unique_ptr<WebWindow> current;

void stepCurrent() {
  if (current) current->step();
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
  w->last = emscripten_get_now();
  current = std::move(w);
  // 0 frames a second: one step per animation frame of the browser. No simulated infinite
  // loop: this may run from a callback, and the caller's state lives on.
  emscripten_set_main_loop(stepCurrent, 0, 0);
}

}  // namespace platform::web
