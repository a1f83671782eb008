#pragma once

// Sees every input and every advance of the clock, in the order they reach the runtime, from
// whatever source (a window, the automation driver): what a replay recorder needs.

#include "clock.h"

namespace rt {

class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void advanced(Ms ms) = 0;
  virtual void keyDown(int code) = 0;
  // A key that stays down (held) until its keyUp; every key and the pointer let go at once.
  virtual void keyHold(int code) { keyDown(code); }
  virtual void keyUp(int) {}
  virtual void releaseAll() {}
  virtual void focusKey(int) {}
  virtual void pointerDown(double px, double py) = 0;
  virtual void pointerUp(double px, double py) = 0;
  virtual void pointerCancel() = 0;
};

}  // namespace rt
