#pragma once

// One pointer for the game, from the mouse or one finger, whichever went down first: SDL's
// mouse and touch events turned into the runtime's press, release and cancel, in design
// coordinates. Shared by the desktop window and the browser's loop.

#include <SDL.h>

#include "runtime/runtime.h"

namespace platform {

class PointerInput {
 public:
  explicit PointerInput(rt::Runtime& runtime) : rt_(runtime) {}
  // Handles a mouse-button or finger event; false for any other event.
  bool handle(const SDL_Event& e, SDL_Window* window);
  // The system took the pointer away (focus lost, the game hidden): no click may follow.
  void cancel();

 private:
  enum class Source { None, Mouse, Finger };
  rt::Runtime& rt_;
  Source source_ = Source::None;
  SDL_FingerID finger_ = 0;
};

}  // namespace platform
