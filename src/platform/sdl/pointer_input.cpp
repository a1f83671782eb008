/*
 * Lets one source at a time drive the runtime's pointer. source_ records who pressed, and only
 * that source's release is passed on; after a cancel it is None, so the late release is swallowed.
 * Button and finger events count as handled even when ignored.
 */
#include "platform/sdl/pointer_input.h"

#include <utility>

#include "platform/sdl/window.h"

namespace platform {

namespace {
// Window coordinates divided by the stage's scale for the window's present size.
std::pair<double, double> fromWindow(SDL_Window* window, int wx, int wy) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  Scale s = stageScale(w, h);
  return {wx / s.x, wy / s.y};
}
}  // namespace

bool PointerInput::handle(const SDL_Event& e, SDL_Window* window) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report touches as mouse events under this id; skipping them leaves touches to
      // the finger cases.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
          source_ == Source::None) {
        source_ = Source::Mouse;
        auto [x, y] = fromWindow(window, e.button.x, e.button.y);
        rt_.pointerDown(x, y);
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && source_ == Source::Mouse) {
        source_ = Source::None;
        auto [x, y] = fromWindow(window, e.button.x, e.button.y);
        rt_.pointerUp(x, y);
      }
      return true;
    case SDL_FINGERDOWN:
      // One finger at a time plays; others are ignored until it lifts.
      if (source_ == Source::None) {
        source_ = Source::Finger;
        finger_ = e.tfinger.fingerId;
        // SDL gives finger positions as fractions of the window, so 0.5 is the middle of the
        // design width.
        rt_.pointerDown(e.tfinger.x * rt::Runtime::kDesignWidth, e.tfinger.y * rt::Runtime::kDesignHeight);
      }
      return true;
    case SDL_FINGERUP:
      if (source_ == Source::Finger && e.tfinger.fingerId == finger_) {
        source_ = Source::None;
        rt_.pointerUp(e.tfinger.x * rt::Runtime::kDesignWidth, e.tfinger.y * rt::Runtime::kDesignHeight);
      }
      return true;
    default:
      return false;
  }
}

void PointerInput::cancel() {
  if (source_ == Source::None) return;
  source_ = Source::None;
  rt_.pointerCancel();
}

}  // namespace platform
