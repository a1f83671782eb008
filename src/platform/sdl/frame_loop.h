#pragma once

// One frame loop for the desktop window and the browser's canvas: SDL's events in, the virtual
// clock run up to the wall clock, and a frame presented whenever what it shows changed. Only
// the waiting is each platform's own: a desktop sleeps until deadline() or the next event, a
// browser is called back at each of its animation frames.
//
// Pacing: while anything animates, frames fall due at absolute deadlines, one logic step
// (1/60 s) apart, counted from a fixed origin rather than from the end of the last frame's
// work, so the work of a frame never delays the next. Input is handled the moment it comes;
// from a still screen it is shown at once, and the deadlines start again from when that frame
// went out. So they do after a frame that went out late among frames on time.
// With nothing scheduled the loop has no deadline at all: it sleeps until an event.
// What the first frame does not need (the game pads, Hooks::started) starts once it has been
// presented, so that the window shows the game sooner.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/sdl/gamepad_input.h"
#include "platform/sdl/pointer_input.h"
#include "runtime/runtime.h"

namespace platform {

class SdlRenderer;

// Maps the wall clock onto the game's virtual clock: virtual time v falls due at real time
// origin + v. Times are in milliseconds.
class FrameClock {
 public:
  // Late by more than this (a stall, a breakpoint, a machine that slept), the time in between
  // is dropped: the work that was due runs now, and a burst of it is never replayed.
  static constexpr double kMaxLate = 250;

  // From now on virtual time `virtualNow` stands at real time `now`: at the start, and on
  // coming back from the background (the time away is not the game's).
  void restart(double now, rt::Ms virtualNow) { origin_ = now - static_cast<double>(virtualNow); }
  // How far to advance a virtual clock standing at `virtualNow` at real time `now`, when the
  // next work is due at virtual time `nextDue` (infinity: none). Never backwards.
  rt::Ms due(double now, rt::Ms virtualNow, double nextDue);
  // Real time at which virtual time `v` falls due.
  double at(double v) const { return origin_ + v; }
  // Moves the origin so that virtual time `v` falls due at real time `when`. Virtual time
  // already given out stays given: due() never goes backwards.
  void align(double when, double v) { origin_ = when - v; }

 private:
  double origin_ = 0;
};

// Whether the player can see the game. Minimised, hidden and sent to the background are
// tracked apart, since each ends on its own event: an app brought back to the foreground while
// its window is still minimised stays unseen.
class Visibility {
 public:
  enum class Change { Minimised, Restored, Hidden, Shown, Background, Foreground };
  void apply(Change c);
  bool seen() const { return !minimised_ && !hidden_ && !background_; }

 private:
  bool minimised_ = false, hidden_ = false, background_ = false;
};

// The median of the last N values added (of an even count, the upper of the middle two; 0 while
// there are none).
template <std::size_t N>
class RecentMedian {
 public:
  void add(double v) { kept_[count_++ % N] = v; }
  void clear() { count_ = 0; }
  double median() const {
    if (count_ == 0) return 0;
    std::array<double, N> sorted = kept_;
    const auto n = static_cast<std::ptrdiff_t>(std::min(count_, N));
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.begin() + n);
    return sorted[static_cast<std::size_t>(n / 2)];
  }

 private:
  std::array<double, N> kept_{};
  std::size_t count_ = 0;
};

// How long presenting a frame takes, from what the last ones took: the display server copies
// what it is sent, a whole window at 2560 x 1440 in 2 to 5 ms here, a frame's changed parts in
// next to nothing. A frame is presented that much before its deadline so that it is out on it;
// else a fade's first frame (all of the window, after frames of a few parts) is out
// milliseconds late, and the first frame after the fade as much early.
class PresentTimes {
 public:
  // Presents of fewer pixels than this tell little of the time a pixel takes (a round trip to
  // the display server is most of it), and are expected to take none.
  static constexpr std::uint64_t kLeast = 250'000;
  void took(std::uint64_t pixels, double ms);
  // The time (ms) to expect for `pixels`: at the median rate of the last big presents.
  double expect(std::uint64_t pixels) const;

 private:
  RecentMedian<8> msPerPixel_;
};

// Output pixels per design pixel of a window showing the stage stretched on both axes.
struct Scale {
  double x, y;
};
Scale stageScale(int pixelW, int pixelH);

class FrameLoop {
 public:
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  // Once nothing has been drawn for this long, the renderer lets go of what the last frame did
  // without.
  static constexpr double kSettleMs = 250;
  // Pictures kept ready are made only when nothing falls due for this long: a screen's picture
  // at 2560 x 1440 takes about this much.
  static constexpr double kReadyRoomMs = 100;
  // A frame that goes out later than this after its deadline, beyond what frames lately took
  // from their deadlines to be out, is late.
  static constexpr double kLateMs = 1;

  struct Hooks {
    // A key-down that belongs to the window (full screen): true when taken, so it never
    // reaches the game.
    std::function<bool(const SDL_KeyboardEvent&)> windowKey;
    // A frame has been drawn and is about to be presented (a check may read it back).
    std::function<void()> drawn;
    // Where presenting does not wait for the display itself: the real time now, and a wait
    // until a real time. A frame is then drawn a little ahead of its deadline and presented
    // on it, so frames go out evenly however long each took to draw.
    std::function<double()> clock;
    std::function<void(double)> waitUntil;
    // The first frame is on the screen: what can wait for it starts now (the sound device).
    std::function<void()> started;
    // After each frame presented, the renderer was asked for the pictures the next frames
    // bring (rt::Runtime::prepareAhead): a check drawing each frame afresh asks its own too.
    std::function<void()> ahead;
  };

  // `now` is the real time (ms) the loop starts at. The display's refresh rate (`hz`, 0 when
  // unknown) caps how often frames are presented: never more often than the logic steps.
  FrameLoop(rt::Runtime& runtime, SDL_Window* window, SDL_Renderer* sdl, SdlRenderer& renderer, double now,
            int hz, Hooks hooks = {});

  // One event from SDL's queue, at real time `now`. Input is handed to the game at once, on a
  // clock brought up to `now`. False when the event asks to quit.
  bool handle(const SDL_Event& e, double now);
  // Something else is about to act on the game at real time `now` (a script line): like input,
  // on a clock brought up to `now` (an idle loop's stands at its last frame, up to a second
  // behind), and a frame is owed.
  void touched(double now) {
    advance(now);
    owed_ = true;
  }
  // At real time `now`: runs the clock up to it, draws and presents if anything changed.
  void frame(double now);
  // Draws and presents if anything changed, leaving the clock alone (for a caller that runs
  // the clock itself).
  void show(double now);
  // When frame() must run next: at once when a frame is owed by input or the window (but
  // never sooner than a frame period after the last one), at the next logic step while
  // anything animates, at the next delayed call otherwise, kNever when nothing is scheduled.
  double deadline() const;
  // When to start the frame due at deadline(): that early by as long as frames have lately
  // taken to draw, where frames are presented on their deadlines. The frame after one from a
  // still screen is begun as early as it may be: what the still screen took says nothing of
  // what the run takes (a fade's first frames at 2560 x 1440 take ten times as long).
  double wakeAt() const;
  // How much sooner than wakeAt() frame() may be called. A frame drawn ahead within a run of
  // frames is drawn for its deadline and then waits for it, so a loop may begin it up to this
  // early (the window's does, a margin for a frame longer than the last ones). Elsewhere (from
  // a still screen, with vsync, or frames drawn at once) none.
  double earlyBy() const { return inRun() && !direct_ ? kEarlyMs : 0; }
  static constexpr double kEarlyMs = 2;
  // Where frames are presented on their deadlines, the next one falls due a period after the
  // last: a loop may sleep until it rather than watch for events (what comes in the meantime is
  // shown in that frame however soon it is read).
  bool inRun() const;
  // Frames that have lately all taken less than this to draw are begun on their deadlines and
  // presented as soon as drawn, not drawn ahead and held: each goes out at most this late, well
  // within a frame interval's slack, and the loop wakes once a frame instead of twice (on this
  // machine a wake-up costs about a twentieth of a small window's frame).
  static constexpr double kDirectMs = 1;

  // While the screen has stood still a while and nothing falls due soon: makes one picture of
  // those the game keeps ready (rt::Runtime::keepReady), so that the fade that brings them in
  // is not late. True when one was made: the caller looks at its events, then asks again.
  // Whether the screen stands still or not, the bands made since of a picture made aside
  // (SdlRenderer::makeAside, begun between frames) are put into it, without waiting.
  bool makeReady(double now);
  // While a picture kept ready is made aside, the loop looks in this often to put in the bands
  // its threads have made, so that they are kept busy; at a frame's pace a screen's picture
  // at 2560 x 1440 would take a second.
  static constexpr double kAsideLookMs = 8;
  bool makingAside() const;

  bool paused() const { return paused_; }
  double period() const { return period_; }
  std::uint64_t framesPresented() const { return presented_; }
  const GamepadInput& gamepad() const { return gamepad_; }
  // The pads, looked at once a turn before the events are (GamepadInput::look), and when the
  // loop must wake to look at them again.
  void lookAtPads(double now) { gamepad_.look(now); }
  double padsDue() const { return gamepad_.nextLook(); }

 private:
  void see(double now, int change);
  void letGo();
  void advance(double now);

  rt::Runtime& rt_;
  SDL_Window* window_;
  SDL_Renderer* sdl_;
  SdlRenderer& renderer_;
  Hooks hooks_;
  PointerInput pointer_;
  GamepadInput gamepad_;
  FrameClock clock_;
  Visibility visibility_;
  double period_;
  // The deadline of the last frame: when it began where it was not drawn ahead; when it went
  // out, where it came from a still screen or went out late among frames on time.
  double lastFrame_;
  double lead_ = 0;        // how far ahead of its deadline a frame is begun
  bool direct_ = false;    // frames are begun on their deadlines (kDirectMs)
  double wentOut_ = 0;     // when the last frame drawn ahead was out (presented)
  bool lastLate_ = false;  // it went out late
  // How long after their deadlines the last frames of this run were out: a frame begun on its
  // deadline, or whose present the display server takes a while over, is out a millisecond or
  // so after it, every time. A run from a still screen starts it anew.
  RecentMedian<15> outLags_;
  bool firstOfRun_ = false;  // the last frame came from a still screen
  static constexpr int kDrawTimes = 16;
  std::array<double, kDrawTimes> drawTimes_{};  // of the last frames drawn and presented, ms
  PresentTimes presents_;
  int drawn_ = 0;
  double lastDrawn_;  // when a frame was last presented
  bool settled_ = true;
  bool paused_ = false;
  bool owed_ = true;  // the first frame, and then whatever input or the window asks for
  std::uint64_t presented_ = 0;
};

}  // namespace platform
