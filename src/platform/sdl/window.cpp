#include "platform/sdl/window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/sdl/early_start.h"
#include "platform/sdl/frame_check.h"
#include "platform/sdl/pointer_input.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/render_choice.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_ptrs.h"
#include "runtime/text_io.h"

namespace platform {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

std::runtime_error noWindow() {
  return std::runtime_error(sdlError("cannot open a window"));
}

// What the video system reads from the environment as it starts, set before any thread of
// ours runs (setenv beside a getenv on another thread is unsafe). A user's own settings stay.
void videoEnvironment() {
#if defined(__unix__) && !defined(__APPLE__)
  // The game takes no typed text: the input method SDL opens on an X display would parse the
  // locale's whole compose table, and keep half a megabyte of it for the run.
  SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
  // With no session bus known, the D-Bus library SDL asks (for the input method and the
  // screensaver) forks a helper to start one for the display: a game has no business starting
  // a bus, and a fork beside the threads already making the first frame's pictures can hang
  // in the child, and the game with it, before its first frame. Without a bus SDL does without.
  SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
#endif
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
  // Every line was read and carried out: the script is over.
  bool drained() {
    std::lock_guard lock(mutex);
    return ended && lines.empty();
  }
};

class ScriptReader {
 public:
  ScriptReader(std::FILE* in, Uint32 wakeEvent) : queue_(std::make_shared<ScriptQueue>()) {
    queue_->wakeEvent = wakeEvent;
    thread_ = std::thread([q = queue_, in] {
      std::string line;
      while (rt::readLine(in, line)) q->push(line);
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
  // Where the renderer has vsync, presenting waits for the display. SDL's software renderer
  // has none of its own (SDL would only sleep whole milliseconds after each present, counted
  // from the present before): there the loop keeps to its deadlines itself.
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) {
      SDL_RendererInfo info{};
      if (SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0)
        SDL_RenderSetVSync(r, 0);
      return RendererPtr(r);
    }
  }
  throw noWindow();
}

int refreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

double realMs() {
  static const double perMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  return static_cast<double>(SDL_GetPerformanceCounter()) / perMs;
}

void sleepUntil(double until) {
  if (const double left = until - realMs(); left > 0)
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
}

// Sleeps until real time `until` or the next event, whichever comes first; true when an
// event came (in `e`). SDL waits in whole milliseconds: the last fraction is slept finely,
// unless it is less than `early`, when the wait ends that much sooner instead.
bool waitEvent(SDL_Event& e, double until, double early = 0) {
  for (;;) {
    if (SDL_PollEvent(&e) != 0) return true;
    const double left = until - realMs();
    if (left <= 0 || left < early) return false;
    if (!std::isfinite(left)) return SDL_WaitEvent(&e) != 0;
    if (left >= 2) {
      if (SDL_WaitEventTimeout(&e, static_cast<int>(left) - 1) != 0) return true;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
  }
}

// The script's waits on the virtual clock, each frame shown as the frame loop would show it
// and checked. Input comes from the script alone; the window's own events still count.
int runChecked(rt::Runtime& rt, FrameLoop& loop, FrameCheck& check, const WindowConfig& cfg) {
  if (cfg.script == nullptr || !cfg.onScriptLine) throw std::runtime_error("checking frames needs a script");
  auto pump = [&] {
    loop.lookAtPads(static_cast<double>(rt.now()));
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
      if (!loop.handle(e, static_cast<double>(rt.now()))) return false;
    return true;
  };
  auto finish = [&](int status) {
    std::fprintf(stderr, "gravok: %s\n", check.summary().c_str());
    return check.mismatches() > 0 ? 3 : status;
  };
  std::string line;
  for (int lineNo = 1; rt::readLine(cfg.script, line); ++lineNo) {
    if (!pump()) return finish(0);
    const ScriptStep step = cfg.onScriptLine(line, lineNo);
    if (step.kind == ScriptStep::Quit) break;
    const rt::Ms end = rt.now() + std::max<std::int64_t>(0, step.kind == ScriptStep::Wait ? step.wait : 0);
    do {
      // To the next thing due, a frame while anything animates, or the end of the wait.
      const double due = std::floor(rt.nextDue());
      const rt::Ms to = due < static_cast<double>(end) ? static_cast<rt::Ms>(due) : end;
      rt.advance(to - rt.now());
      if (!pump()) return finish(0);
      const std::uint64_t presented = loop.framesPresented();
      loop.show(static_cast<double>(rt.now()));
      // A step that presented nothing leaves the last frame on the screen: it must still hold.
      if (loop.framesPresented() == presented) check.unchanged();
      if (rt.exitRequested()) {
        if (cfg.onExit) cfg.onExit();
        return finish(0);
      }
    } while (rt.now() < end);
  }
  return finish(0);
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

Size initialSize(int wantW, int wantH, int desktopW, int desktopH) {
  if (wantW > 0 && wantH > 0) return {wantW, wantH};
  double w = 1200, h = 750;
  if (desktopW > 0 && desktopH > 0 && (w > 0.8 * desktopW || h > 0.8 * desktopH)) {
    w = std::min(0.8 * desktopW, 0.8 * desktopH * 8 / 5);
    h = w * 5 / 8;
  }
  return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

int runWindow(rt::Runtime& rt, const rt::AssetLibrary& assets, const WindowConfig& cfg) {
  // A touch is a touch: it must not also arrive as a mouse click, nor a click as a touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A click into the window counts even when it also gives the window the focus, as a tap would.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  videoEnvironment();
  // The first frame's pictures are begun while the video system starts (early_start.h).
  EarlyStart early(rt, assets, cfg.width, cfg.height);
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
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(sdlRenderer.get(), &outW, &outH) != 0) outW = outH = 0;
  SdlRenderer renderer(sdlRenderer.get(), assets, SdlRenderer::Drawing::AsShown, early.take(outW, outH));

  FrameLoop::Hooks hooks;
  hooks.started = cfg.started;
  hooks.windowKey = [w = window.get()](const SDL_KeyboardEvent& k) {
    return windowKey(w, k.keysym.sym, k.keysym.mod, k.repeat != 0);
  };
  std::optional<FrameCheck> check;
  if (!cfg.checkFrames.empty()) {
    check.emplace(rt, sdlRenderer.get(), renderer, assets, cfg.checkFrames);
    hooks.drawn = [&check] { check->compare(); };
    hooks.ahead = [&check] { check->ahead(); };
  }
  SDL_RendererInfo info{};
  if (!check && SDL_GetRendererInfo(sdlRenderer.get(), &info) == 0 &&
      (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0) {
    hooks.clock = realMs;
    hooks.waitUntil = sleepUntil;
  }
  FrameLoop loop(rt, window.get(), sdlRenderer.get(), renderer,
                 check ? static_cast<double>(rt.now()) : realMs(), refreshRate(window.get()),
                 std::move(hooks));
  if (check) return runChecked(rt, loop, *check, cfg);

  Uint32 wakeEvent = SDL_RegisterEvents(1);
  std::optional<ScriptReader> reader;
  if (cfg.script != nullptr && cfg.onScriptLine && wakeEvent != static_cast<Uint32>(-1))
    reader.emplace(cfg.script, wakeEvent);
  int lineNo = 0;
  double scriptResumeAt = 0;  // real ms before which the next script line waits

  // Carries out script lines until one asks to wait, none is left, or the run is over.
  // Returns false on quit.
  auto runScript = [&]() -> bool {
    if (!reader) return true;
    while (!rt.exitRequested() && realMs() >= scriptResumeAt) {
      std::optional<std::string> line = reader->queue().pop();
      if (!line) break;
      loop.touched(realMs());
      ScriptStep step = cfg.onScriptLine(*line, ++lineNo);
      if (step.kind == ScriptStep::Quit) return false;
      if (step.kind == ScriptStep::Wait)
        scriptResumeAt = realMs() + static_cast<double>(std::max<std::int64_t>(step.wait, 0));
    }
    return true;
  };
  auto ended = [&] {
    if (!rt.exitRequested()) return false;
    if (cfg.onExit) cfg.onExit();
    return true;
  };

  for (;;) {
    // A still screen's spare time makes the pictures kept ready, one between looks at the events.
    loop.lookAtPads(realMs());
    const double wake = loop.wakeAt(), pads = loop.padsDue();
    double until = loop.makeReady(realMs()) ? realMs() : std::min(wake, pads);
    if (loop.makingAside()) until = std::min(until, realMs() + FrameLoop::kAsideLookMs);
    if (reader && (!reader->queue().empty() || reader->queue().drained()))
      until = std::min(until, scriptResumeAt);
    SDL_Event e;
    bool have = false;
    if (until == wake && loop.inRun()) {
      // Within a run of frames the next wake-up is the next frame's, and what comes before it
      // is shown in that frame however soon it is read: a plain sleep, which costs a third
      // less than SDL's wait on its queue (that reads the display's connection on every turn).
      // As early as the frame may begin: it waits for its deadline anyway, and a frame that
      // takes longer than the last ones still goes out on time.
      sleepUntil(until - loop.earlyBy());
      have = SDL_PollEvent(&e) != 0;
    } else {
      // The pads are looked at a little early rather than after a second, finer sleep.
      have = waitEvent(e, until, until == pads ? GamepadInput::kLookEarlyMs : 0);
    }
    for (; have; have = SDL_PollEvent(&e) != 0)
      if (!loop.handle(e, realMs())) return 0;
    if (!runScript()) return 0;
    if (ended()) return 0;
    // As headless: the end of the script's input, once its last wait has passed, ends the run.
    if (reader && reader->queue().drained() && realMs() >= scriptResumeAt) return 0;
    const double now = realMs();
    if (now >= loop.wakeAt() - loop.earlyBy()) loop.frame(now);
    if (ended()) return 0;
  }
}

}  // namespace platform
