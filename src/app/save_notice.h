#pragma once

// The line on the screen that says a won level's progress could not be saved. It stands above
// everything else of the main controller for a few seconds, lets every tap through and goes
// by itself; its clip file is saveNotice.

#include <memory>

#include "runtime/runtime.h"
#include "runtime/timer.h"

namespace game {

class SaveNotice : public rt::Clip {
 public:
  explicit SaveNotice(rt::Runtime& runtime);
  // Puts the notice on top of `parent` (again, if it is already there) for kShown ms.
  static void show(rt::DisplayObject& parent);
  static constexpr rt::Ms kShown = 6000;

 private:
  rt::Timer hide_;
};

}  // namespace game
