#include "platform/sdl/window.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/sdl/pointer_input.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/render_choice.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_ptrs.h"

namespace platform {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

std::runtime_error noWindow() {
  return std::runtime_error(sdlError("cannot open a window"));
}

class VideoSubsystem {
 public:
  VideoSubsystem() {
    {
      QuietStderr quiet;  // a display protocol that finds no server says so itself
      if (SDL_InitSubSystem(kSubsystems) != 0) throw noWindow();
    }
    // With no display SDL settles for a driver that shows nothing; a window nobody can see
    // is no window, unless that driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible =
        driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
      SDL_QuitSubSystem(kSubsystems);
      throw std::runtime_error("cannot open a window: no display found");
    }
  }
  ~VideoSubsystem() { SDL_QuitSubSystem(kSubsystems); }
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

// Lines of the script, read on a thread of their own so that a pipe that stays quiet never
// stops the game. The reader wakes the main loop with an SDL event for each line.
struct ScriptQueue {
  std::mutex mutex;
  std::deque<std::string> lines;
  bool ended = false;   // the reader saw the end of input
  bool closed = false;  // the window is gone: no more events may be pushed
  Uint32 wakeEvent = 0;

  void push(std::optional<std::string> line) {
    std::lock_guard lock(mutex);
    if (closed) return;
    if (line)
      lines.push_back(std::move(*line));
    else
      ended = true;
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
  }
  std::optional<std::string> pop() {
    std::lock_guard lock(mutex);
    if (lines.empty()) return std::nullopt;
    std::string line = std::move(lines.front());
    lines.pop_front();
    return line;
  }
  bool empty() {
    std::lock_guard lock(mutex);
    return lines.empty();
  }
};

class ScriptReader {
 public:
  ScriptReader(std::istream& in, Uint32 wakeEvent) : queue_(std::make_shared<ScriptQueue>()) {
    queue_->wakeEvent = wakeEvent;
    thread_ = std::thread([q = queue_, &in] {
      std::string line;
      while (std::getline(in, line)) q->push(line);
      q->push(std::nullopt);
    });
  }
  ~ScriptReader() {
    bool ended;
    {
      std::lock_guard lock(queue_->mutex);
      queue_->closed = true;
      ended = queue_->ended;
    }
    // A reader still blocked on a pipe that never closes cannot be woken; it holds only its
    // own share of the queue and ends with the process.
    if (ended)
      thread_.join();
    else
      thread_.detach();
  }
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;
  ScriptQueue& queue() { return *queue_; }

 private:
  std::shared_ptr<ScriptQueue> queue_;
  std::thread thread_;
};

RendererPtr createRenderer(SDL_Window* window) {
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                          SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) return RendererPtr(r);
  }
  throw noWindow();
}

double realMs() {
  static const double perMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  return static_cast<double>(SDL_GetPerformanceCounter()) / perMs;
}

}  // namespace

int keyCode(std::int32_t k) {
  switch (k) {
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_SPACE:
      return 32;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return 27;
    default:
      break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return k - SDLK_a + 'A';
  if (k >= SDLK_0 && k <= SDLK_9) return k;
  if ((k & SDLK_SCANCODE_MASK) != 0) return 0x10000 | (k & 0xFFFF);
  return k & 0xFFFF;
}

bool windowKey(SDL_Window* window, std::int32_t k, std::uint16_t mod, bool repeat) {
  // Alt on its own is the first half of Alt+Enter: in a level it would count as a stray key.
  if (k == SDLK_LALT || k == SDLK_RALT) return true;
  bool enter = k == SDLK_RETURN || k == SDLK_KP_ENTER;
  if (k != SDLK_F11 && !(enter && (mod & KMOD_ALT) != 0)) return false;
  if (!repeat && window != nullptr) {
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  return true;
}

void Visibility::apply(Change c) {
  switch (c) {
    case Change::Minimised:
      minimised_ = true;
      break;
    case Change::Restored:
      minimised_ = false;
      break;
    case Change::Hidden:
      hidden_ = true;
      break;
    case Change::Shown:
      // A window shown again is no longer minimised either; SDL may send no "restored" after.
      hidden_ = minimised_ = false;
      break;
    case Change::Background:
      background_ = true;
      break;
    case Change::Foreground:
      background_ = false;
      break;
  }
}

Scale stageScale(int pixelW, int pixelH) {
  return {pixelW > 0 ? pixelW / rt::Runtime::kDesignWidth : 1.0,
          pixelH > 0 ? pixelH / rt::Runtime::kDesignHeight : 1.0};
}

Size initialSize(int wantW, int wantH, int desktopW, int desktopH) {
  if (wantW > 0 && wantH > 0) return {wantW, wantH};
  double w = 1200, h = 750;
  if (desktopW > 0 && desktopH > 0 && (w > 0.8 * desktopW || h > 0.8 * desktopH)) {
    w = std::min(0.8 * desktopW, 0.8 * desktopH * 8 / 5);
    h = w * 5 / 8;
  }
  return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

std::int64_t FrameClock::tick(double elapsed) {
  if (!(elapsed > 0)) return 0;  // also NaN
  pending_ += elapsed > kMaxGap ? kStep : elapsed;
  if (pending_ < kStep) return 0;
  double whole = std::floor(pending_);
  pending_ -= whole;
  return static_cast<std::int64_t>(whole);
}

int runWindow(rt::Runtime& rt, const rt::AssetLibrary& assets, const WindowConfig& cfg) {
  // A touch is a touch: it must not also arrive as a mouse click, nor a click as a touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A click into the window counts even when it also gives the window the focus, as a tap would.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  VideoSubsystem video;
  SdlLibraries::ensure();
  chooseRenderPath();  // before the window: on a software OpenGL, SDL's own software path

  SDL_Rect desktop{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = {0, 0, 0, 0};
  Size size = initialSize(cfg.width, cfg.height, desktop.w, desktop.h);
  WindowPtr window(SDL_CreateWindow("gravok", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) throw noWindow();
  SDL_SetWindowMinimumSize(window.get(), 160, 100);
  RendererPtr sdlRenderer = createRenderer(window.get());
  SdlRenderer renderer(sdlRenderer.get(), assets);

  Uint32 wakeEvent = SDL_RegisterEvents(1);
  std::optional<ScriptReader> reader;
  if (cfg.script != nullptr && cfg.onScriptLine && wakeEvent != static_cast<Uint32>(-1))
    reader.emplace(*cfg.script, wakeEvent);
  int lineNo = 0;
  double scriptResumeAt = 0;  // real ms before which the next script line waits

  FrameClock clock;
  double last = realMs();
  // Once nothing has been drawn for this long, the renderer lets go of what the last frame did
  // without.
  constexpr double kSettleMs = 250;
  double lastDrawn = last;
  bool settled = true;
  Visibility visibility;
  bool paused = false;  // out of sight: the game's clock stands still
  bool redraw = true;   // exposed or resized: the window needs a frame even if the game does not
  PointerInput pointer(rt);
  auto see = [&](Visibility::Change c) {
    visibility.apply(c);
    bool p = !visibility.seen();
    if (p == paused) return;
    paused = p;
    if (p) pointer.cancel();
    rt.audio().pauseAll(p);
    last = realMs();  // the time away is not the game's time
    redraw = true;
  };
  auto handle = [&](const SDL_Event& e) -> bool {
    if (pointer.handle(e, window.get())) return true;
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_KEYDOWN:
        if (windowKey(window.get(), e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0)) break;
        if (e.key.repeat == 0) rt.keyDown(keyCode(e.key.keysym.sym));
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        see(Visibility::Change::Background);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        see(Visibility::Change::Foreground);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            see(Visibility::Change::Minimised);
            break;
          case SDL_WINDOWEVENT_HIDDEN:
            see(Visibility::Change::Hidden);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            see(Visibility::Change::Restored);
            redraw = true;
            break;
          case SDL_WINDOWEVENT_SHOWN:
            see(Visibility::Change::Shown);
            redraw = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // The system took the pointer away; no click may follow a press it never released.
            pointer.cancel();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            redraw = true;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
    return true;
  };

  // Carries out script lines until one asks to wait, none is left, or the run is over.
  // Returns false on quit.
  auto runScript = [&]() -> bool {
    if (!reader) return true;
    while (!rt.exitRequested() && realMs() >= scriptResumeAt) {
      std::optional<std::string> line = reader->queue().pop();
      if (!line) break;
      ScriptStep step = cfg.onScriptLine(*line, ++lineNo);
      if (step.kind == ScriptStep::Quit) return false;
      if (step.kind == ScriptStep::Wait)
        scriptResumeAt = realMs() + static_cast<double>(std::max<std::int64_t>(step.wait, 0));
    }
    return true;
  };

  for (;;) {
    // Sleep until an event, the next logic step or the end of a script wait, whichever is first.
    double timeout = paused ? 1000.0 : clock.untilNextStep();
    if (reader && !reader->queue().empty()) timeout = std::min(timeout, scriptResumeAt - realMs());
    if (!paused && (redraw || rt.needsRedraw())) timeout = 0;  // hidden: nothing to draw for
    SDL_Event e;
    bool have = timeout >= 1 ? SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(timeout))) != 0
                             : SDL_PollEvent(&e) != 0;
    while (have) {
      if (!handle(e)) return 0;
      have = SDL_PollEvent(&e) != 0;
    }
    if (!runScript()) return 0;

    double now = realMs();
    double elapsed = now - last;
    last = now;
    if (!paused && !rt.exitRequested()) {
      if (std::int64_t ms = clock.tick(elapsed); ms > 0) rt.advance(ms);
    }
    if (rt.exitRequested()) {
      if (cfg.onExit) cfg.onExit();
      return 0;
    }
    if (!paused && (redraw || rt.needsRedraw())) {
      int pw = 0, ph = 0;
      SDL_GetRendererOutputSize(sdlRenderer.get(), &pw, &ph);
      Scale s = stageScale(pw, ph);
      renderer.setScale(s.x, s.y);
      renderer.clear();
      rt.render(renderer);
      renderer.present();
      redraw = false;
      lastDrawn = now;
      settled = false;
    } else if (!settled && now - lastDrawn >= kSettleMs) {
      renderer.settle();
      settled = true;
    }
  }
}

}  // namespace platform
