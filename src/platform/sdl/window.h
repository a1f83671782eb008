#pragma once

// The game in a real window: input, the wall clock fed to the runtime's virtual clock in
// fixed steps, drawing when something changed, and optionally an automation script.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "runtime/assets.h"
#include "runtime/runtime.h"

struct SDL_Window;

namespace platform {

// What to do after one script line.
struct ScriptStep {
  enum Kind { Done, Wait, Quit } kind = Done;
  std::int64_t wait = 0;  // Wait: real milliseconds to let pass before the next line
};

struct WindowConfig {
  int width = 0, height = 0;       // 0: 1200 x 750, or 80% of a smaller desktop at 8:5
  std::istream* script = nullptr;  // automation commands, read on a thread of their own
  std::function<ScriptStep(const std::string& line, int lineNo)> onScriptLine;
  std::function<void()> onExit;  // the game ended by itself (not the window being closed)
};

// Runs until the window is closed, the script quits or the game exits; returns the exit
// status. Throws std::runtime_error("cannot open a window: ...") when there is no display.
int runWindow(rt::Runtime& rt, const rt::AssetLibrary& assets, const WindowConfig& cfg);

// The runtime's key code for an SDL key: arrows 37-40, space 32, Enter 13, Escape and a phone's
// Back 27, letters as upper-case ASCII, digits 48-57, other characters as themselves; keys
// without a character (F1, Home, ...) get 0x10000 + their low 16 bits, so Home never reads as 'J'.
int keyCode(std::int32_t sdlKey);

// Keys the window keeps for itself: F11 and Alt+Enter switch `window` between full screen (at
// the desktop's size) and a window. Returns true when the key was the window's, so that it must
// not reach the game; a held key's repeats, and Alt on its own, are kept too but switch nothing.
bool windowKey(SDL_Window* window, std::int32_t sdlKey, std::uint16_t sdlMod, bool repeat);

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

// Output pixels per design pixel of a window showing the stage stretched on both axes.
struct Scale {
  double x, y;
};
Scale stageScale(int pixelW, int pixelH);

// The window size to open: `cfg` when given, else 1200 x 750, shrunk to 80% of a smaller
// desktop keeping 8:5.
struct Size {
  int w, h;
};
Size initialSize(int wantW, int wantH, int desktopW, int desktopH);

// Turns the wall clock into whole-millisecond advances of the virtual clock.
class FrameClock {
 public:
  static constexpr double kStep = 1000.0 / 60;
  static constexpr double kMaxGap = 250;
  // Real time `elapsed` (ms) has passed; returns the whole milliseconds to advance now. A gap
  // above kMaxGap (a stall, a breakpoint) counts as one step: a burst is never replayed.
  std::int64_t tick(double elapsed);
  // Milliseconds of real time until the next step is due.
  double untilNextStep() const { return kStep - pending_; }

 private:
  double pending_ = 0;
};

}  // namespace platform
