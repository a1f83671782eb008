#include "platform/sdl/frame_loop.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sdl/renderer.h"
#include "platform/sdl/window.h"

namespace platform {

namespace {
// Keys that count as held while down: the arrows, which walk. Every other key is a key-down.
bool isArrow(int code) {
  return code >= 37 && code <= 40;
}
// Keys that also move or use the focus of the screens: the arrows, Enter and Space.
bool movesFocus(int code) {
  return isArrow(code) || code == 13 || code == 32;
}
}  // namespace

rt::Ms FrameClock::due(double now, rt::Ms virtualNow, double nextDue) {
  if (!std::isfinite(now)) return 0;
  if (now - at(nextDue) > kMaxLate) origin_ = now - nextDue;
  const double target = std::floor(now - origin_ + 1e-9);
  const double have = static_cast<double>(virtualNow);
  return target > have ? static_cast<rt::Ms>(target - have) : 0;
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

void PresentTimes::took(std::uint64_t pixels, double ms) {
  if (pixels < kLeast || !(ms >= 0)) return;
  msPerPixel_.add(ms / static_cast<double>(pixels));
}

double PresentTimes::expect(std::uint64_t pixels) const {
  if (pixels < kLeast) return 0;
  return msPerPixel_.median() * static_cast<double>(pixels);
}

Scale stageScale(int pixelW, int pixelH) {
  return {pixelW > 0 ? pixelW / rt::Runtime::kDesignWidth : 1.0,
          pixelH > 0 ? pixelH / rt::Runtime::kDesignHeight : 1.0};
}

FrameLoop::FrameLoop(rt::Runtime& runtime, SDL_Window* window, SDL_Renderer* sdl, SdlRenderer& renderer,
                     double now, int hz, Hooks hooks)
    : rt_(runtime),
      window_(window),
      sdl_(sdl),
      renderer_(renderer),
      hooks_(std::move(hooks)),
      pointer_(runtime),
      gamepad_(runtime),
      // Slower displays get a frame per refresh; faster ones gain nothing over the logic steps.
      period_(1000.0 / std::min(rt::Runtime::kFrameRate, hz > 0 ? hz : rt::Runtime::kFrameRate)),
      lastFrame_(now - period_),
      lastDrawn_(now) {
  clock_.restart(now, rt_.now());
}

void FrameLoop::advance(double now) {
  if (paused_ || rt_.exitRequested()) return;
  if (const rt::Ms ms = clock_.due(now, rt_.now(), rt_.nextDue()); ms > 0) rt_.advance(ms);
}

void FrameLoop::see(double now, int change) {
  visibility_.apply(static_cast<Visibility::Change>(change));
  const bool p = !visibility_.seen();
  if (p == paused_) return;
  if (p) advance(now);  // what was due until now still happens
  paused_ = p;
  if (p) letGo();
  rt_.audio().pauseAll(p);
  if (!p) clock_.restart(now, rt_.now());  // the time away is not the game's time
  owed_ = true;
}

void FrameLoop::letGo() {
  pointer_.cancel();
  gamepad_.release();
  rt_.releaseAll();
}

bool FrameLoop::handle(const SDL_Event& e, double now) {
  using Change = Visibility::Change;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
      advance(now);
      pointer_.handle(e, window_);
      owed_ = true;
      break;
    case SDL_QUIT:
      return false;
    case SDL_KEYDOWN: {
      if (hooks_.windowKey && hooks_.windowKey(e.key)) break;
      // The system's repeats of a key still down add nothing: the runtime knows the arrows as
      // held from their key-down to their key-up, and a figure walks on at each re-arm.
      if (e.key.repeat != 0) break;
      advance(now);
      const int code = keyCode(e.key.keysym.sym);
      if (isArrow(code))
        rt_.keyHold(code);
      else
        rt_.keyDown(code);
      if (movesFocus(code)) rt_.focusKey(code);
      owed_ = true;
      break;
    }
    case SDL_KEYUP:
      if (const int code = keyCode(e.key.keysym.sym); isArrow(code) && rt_.keyHeld(code)) {
        advance(now);
        rt_.keyUp(code);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      advance(now);
      gamepad_.handle(e);
      owed_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      see(now, static_cast<int>(Change::Background));
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      see(now, static_cast<int>(Change::Foreground));
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          see(now, static_cast<int>(Change::Minimised));
          break;
        case SDL_WINDOWEVENT_HIDDEN:
          see(now, static_cast<int>(Change::Hidden));
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          see(now, static_cast<int>(Change::Restored));
          owed_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
          see(now, static_cast<int>(Change::Shown));
          owed_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The system took the pointer and the keys away: no click may follow a press it never
          // released, and no held key or pad walks on.
          advance(now);
          letGo();
          owed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          owed_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return true;
}

double FrameLoop::deadline() const {
  if (paused_ || rt_.exitRequested()) return kNever;
  // While anything animates, frames keep to the frames' times: a delayed call due between two
  // (a walker's step, a fuse) runs at the start of the frame after it. A deadline of its own
  // would put that frame out up to half a period early, and the frames after it a step behind.
  double due = clock_.at(rt_.nextFrameDue());
  // Never two frames within one period: a frame asked for sooner waits for the next one's time.
  if (owed_) due = std::min(due, lastFrame_ + period_);
  due = std::max(due, lastFrame_ + period_ - 0.5);
  if (!settled_) due = std::min(due, lastDrawn_ + kSettleMs);
  return due;
}

double FrameLoop::wakeAt() const {
  const double due = deadline();
  const bool next = firstOfRun_ && due - lastFrame_ <= 1.5 * period_;
  return due - (next ? std::max(lead_, period_ - 1) : lead_);
}

bool FrameLoop::inRun() const {
  const bool ahead = hooks_.clock && hooks_.waitUntil;
  // frame() would take a frame further from the last as coming from a still screen.
  return ahead && deadline() - lastFrame_ <= 1.5 * period_;
}

void FrameLoop::frame(double now) {
  if (paused_ || rt_.exitRequested()) return;
  // From a still screen the frame is shown at once, and the deadlines count from it.
  const bool fromStill = now - lastFrame_ > 1.5 * period_;
  // Drawn ahead, a frame shows the game as it will be when it is presented.
  const bool ahead = hooks_.clock && hooks_.waitUntil;
  const double at = ahead && !fromStill ? std::max(now, deadline()) : now;
  advance(at);
  if (rt_.exitRequested()) return;
  lastFrame_ = at;
  owed_ = false;
  const std::uint64_t before = presented_;
  show(at);
  const bool shown = ahead && presented_ != before;
  // A frame that went out late, after frames on time (a new screen's first, which makes its
  // pictures), is followed a whole period later rather than at once, as a frame from a still
  // screen is: the game's clock gives up that much. Frames late one after another catch up.
  // One from a still screen is shown at once, so it is never late: it goes out as it is drawn.
  // Late is by more than frames have lately been out after their deadlines (a frame begun on
  // its deadline is out as long after as it draws and sends), and the next is put a period
  // after this one by that same measure: else a present a little slower than the last ones
  // would make the next interval longer by all the usual lag.
  const double usual = outLags_.median();
  const bool late = shown && !fromStill && wentOut_ > at + usual + kLateMs;
  if (shown && fromStill) outLags_.clear();
  if (shown && !fromStill) outLags_.add(wentOut_ - at);
  const bool restart = fromStill || (late && !lastLate_);
  if (shown) lastLate_ = late;
  firstOfRun_ = fromStill && shown;
  if (!restart) return;
  if (shown) lastFrame_ = fromStill ? wentOut_ : wentOut_ - usual;
  if (rt_.animating()) clock_.align(lastFrame_ + period_, rt_.nextFrameDue());
}

bool FrameLoop::makeReady(double now) {
  if (paused_ || rt_.exitRequested()) return false;
  renderer_.carryOnAside();  // never waits
  if (!settled_ || deadline() - now < kReadyRoomMs) return false;
  return rt_.makeReady(renderer_);
}

bool FrameLoop::makingAside() const {
  return !paused_ && renderer_.makingAside();
}

void FrameLoop::show(double now) {
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(sdl_, &pw, &ph);
  const Scale s = stageScale(pw, ph);
  renderer_.setScale(s.x, s.y);
  const bool ahead = hooks_.clock && hooks_.waitUntil;
  const double began = ahead ? hooks_.clock() : now;
  if (rt_.render(renderer_)) {
    if (hooks_.drawn) hooks_.drawn();
    const std::uint64_t pixels = renderer_.presentPixels();
    if (ahead) {
      // The lead is the longest of the last draws and presents, and a millisecond for the
      // wake-up: a fade's frames at 2560 x 1440 take 6 to 9 ms, and still go out on their
      // deadlines. A frame that takes nearly a whole period or more goes out late rather than
      // early. Frames that all take less than kDirectMs have none: begun on its deadline, this
      // one waits no more.
      const double sending = presents_.expect(pixels);
      drawTimes_[static_cast<std::size_t>(drawn_++ % kDrawTimes)] = hooks_.clock() - began + sending;
      const double longest = *std::max_element(drawTimes_.begin(), drawTimes_.end());
      direct_ = longest < kDirectMs;
      lead_ = direct_ ? 0 : std::min(period_ - 1, longest + 1);
      hooks_.waitUntil(now - sending);
    }
    renderer_.present();
    presents_.took(pixels, renderer_.lastPresentMs());
    // When it was out, as measured: a frame begun on its deadline that drew for 2 ms, or a
    // present the display server was slow to take, is late by all of it (and the next one
    // follows a period after it rather than early).
    if (ahead) wentOut_ = hooks_.clock();
    if (++presented_ == 1) {
      gamepad_.start();
      if (hooks_.started) hooks_.started();
    }
    lastDrawn_ = now;
    settled_ = false;
    // A picture first made inside a frame can make it late (a blast's pictures at a big window's
    // size take a few ms each): the ones the next steps bring are made now, while the loop waits.
    rt_.prepareAhead(renderer_);
    if (hooks_.ahead) hooks_.ahead();
  } else if (!settled_ && now - lastDrawn_ >= kSettleMs) {
    renderer_.settle();
    settled_ = true;
  }
}

}  // namespace platform
