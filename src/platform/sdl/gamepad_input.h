#pragma once

// Game pads, through SDL's game controller API (any pad SDL knows the layout of), plugged in
// before the start or at any time after: they play as the keyboard does. The d-pad and the
// left stick are the arrow keys, held while held; the south button is Space (it taps the
// focused button on a screen, lays a bomb in play), the east button and Back are Escape, and
// Start is Enter. Shared by the desktop window and the browser's loop.

#include <SDL.h>

#include <array>
#include <memory>
#include <vector>

#include "runtime/runtime.h"

namespace platform {

class GamepadInput {
 public:
  explicit GamepadInput(rt::Runtime& runtime);
  ~GamepadInput();
  GamepadInput(const GamepadInput&) = delete;
  GamepadInput& operator=(const GamepadInput&) = delete;

  // Starts SDL's game controller subsystem, once (about 2 ms, which the first frame does not
  // wait for): pads plugged in already then arrive as "added" events, as later ones do.
  void start();

  // SDL looks at the pads itself with every look at the events (several a frame), and while a
  // pad is plugged in it waits for events by waking every millisecond: the loop looks at them
  // instead, once a turn (at real time `now`, ms), and wakes for the next look no later than
  // nextLook(). Events from the pads then come through SDL's queue as before.
  void look(double now);
  // When the pads want looking at next: a pad's rate of reports while one is plugged in, else
  // now and then for one plugged in; never before start().
  double nextLook() const;
  // A pad reports every 1 to 8 ms; a look every 3 to 5 ms adds no more than that. The loop
  // may look up to kLookEarlyMs early, in SDL's whole-millisecond waits.
  static constexpr double kLookMs = 5, kLookEarlyMs = 2, kPlugLookMs = 3000;

  // Handles a game controller event; false for any other event.
  bool handle(const SDL_Event& e);
  // The window lost the focus: the runtime let go of every held key, so the pads' directions
  // count as released (each must be pushed again to walk).
  void release();
  std::size_t pads() const { return pads_.size(); }

  // The stick's hold on a direction: taken beyond kStickOn, let go below kStickOff.
  static constexpr int kStickOn = 16000, kStickOff = 12000;

 private:
  struct Closer {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
  };
  // Directions in the order left, up, right, down (key codes 37 to 40).
  struct Pad {
    SDL_JoystickID id;
    std::unique_ptr<SDL_GameController, Closer> controller;
    std::array<bool, 4> dpad{}, stick{};
  };
  Pad* find(SDL_JoystickID id);
  // Tells the runtime of every direction whose hold changed since it was last told.
  void sync();
  rt::Runtime& rt_;
  bool started_ = false, subsystem_ = false;
  double lastLook_ = 0;
  std::vector<Pad> pads_;
  std::array<bool, 4> held_{};  // what the runtime was last told
};

}  // namespace platform
