#pragma once

// The game in a real window: the frame loop (frame_loop.h) with its waiting done by sleeping
// on SDL's events until the next deadline, and optionally an automation script.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/sdl/frame_loop.h"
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
  int width = 0, height = 0;    // 0: 1200 x 750, or 80% of a smaller desktop at 8:5
  std::FILE* script = nullptr;  // automation commands, read on a thread of their own
  std::function<ScriptStep(const std::string& line, int lineNo)> onScriptLine;
  std::function<void()> onExit;  // the game ended by itself (not the window being closed)
  // The first frame is on the screen: what can wait for it starts now.
  std::function<void()> started;
  // When set: the script's waits run on the virtual clock, frame by frame, and every frame the
  // window presents is checked against the same state drawn afresh (frame_check.h); frames
  // that differ are saved here. The exit status is 3 when any did.
  std::filesystem::path checkFrames;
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

// The window size to open: `cfg` when given, else 1200 x 750, shrunk to 80% of a smaller
// desktop keeping 8:5.
struct Size {
  int w, h;
};
Size initialSize(int wantW, int wantH, int desktopW, int desktopH);

}  // namespace platform
