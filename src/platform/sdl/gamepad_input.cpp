/*
 * Turns SDL controller events into key calls on the runtime. Directions are kept as flags per pad,
 * which sync() merges over the pads and compares with held_, so that only changes are reported;
 * the other buttons go straight out as key presses. start() has to succeed first: until then
 * look() does nothing and nextLook() is infinite. From then on look() makes SDL read the pads, and
 * the events this queues are meant to come back through handle().
 */
#include "platform/sdl/gamepad_input.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

constexpr int kArrowBase = 37;  // left; then up, right, down
constexpr int kSpace = 32, kEscape = 27, kEnter = 13;

// The index shared by Pad::dpad, Pad::stick and held_, or -1 for a button that is no direction.
// Added to kArrowBase it gives the key code: right is 2, and 37 + 2 = 39.
int dpadDirection(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 0;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 3;
    default:
      return -1;
  }
}

// Whether the stick holds a direction, with some give either side of the threshold so that a
// stick resting near it does not flicker.
bool stickHolds(bool was, int value) {
  // At 14000 a direction already held stays held, but one not held is not taken.
  return was ? value > GamepadInput::kStickOff : value > GamepadInput::kStickOn;
}

}  // namespace

GamepadInput::GamepadInput(rt::Runtime& runtime) : rt_(runtime) {}

void GamepadInput::start() {
  if (started_) return;
  started_ = true;
  // Stops SDL's event pump from updating the pads, which leaves that to look().
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // A failure is not tried again, as started_ is already set; subsystem_ then stays false and the
  // destructor has nothing to quit.
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void GamepadInput::look(double now) {
  if (!subsystem_) return;
  SDL_GameControllerUpdate();
  lastLook_ = now;
}

double GamepadInput::nextLook() const {
  if (!subsystem_) return std::numeric_limits<double>::infinity();
  return lastLook_ + (pads_.empty() ? kPlugLookMs : kLookMs);
}

GamepadInput::~GamepadInput() {
  // The controllers must close while the subsystem is still up; left to the member's own
  // destruction, they would close after the quit below.
  pads_.clear();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The pointer goes into pads_, so it holds only until a pad is added or removed.
GamepadInput::Pad* GamepadInput::find(SDL_JoystickID id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

void GamepadInput::sync() {
  for (std::size_t d = 0; d < held_.size(); ++d) {
    bool now = false;
    // One source is enough: letting go of the d-pad's left while any stick still holds left sends
    // no key up.
    for (const Pad& p : pads_) now = now || p.dpad[d] || p.stick[d];
    if (now == held_[d]) continue;
    held_[d] = now;
    const int code = kArrowBase + static_cast<int>(d);
    if (now) {
      rt_.keyHold(code);
      rt_.focusKey(code);
    } else {
      rt_.keyUp(code);
    }
  }
}

void GamepadInput::release() {
  // Pad flags and held_ are cleared together, so the next sync() finds no difference and sends no
  // key up for these.
  for (Pad& p : pads_) p.dpad.fill(false), p.stick.fill(false);
  held_.fill(false);
}

bool GamepadInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) return true;
      // An "added" event carries a device index, while the later events carry the instance id, so
      // the id is read from the opened pad.
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (find(id)) {
        SDL_GameControllerClose(c);  // told twice of one pad: SDL counts opens
        return true;
      }
      pads_.push_back({id, std::unique_ptr<SDL_GameController, Closer>(c), {}, {}});
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(pads_, [&](const Pad& p) { return p.id == e.cdevice.which; });
      sync();  // what it held is let go
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* p = find(e.cbutton.which);
      if (!p) return true;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (const int d = dpadDirection(e.cbutton.button); d >= 0) {
        p->dpad[static_cast<std::size_t>(d)] = down;
        sync();
        return true;
      }
      // These buttons act on the press alone; their release sends nothing.
      if (!down) return true;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          rt_.keyDown(kSpace);
          rt_.focusKey(kSpace);
          break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
          rt_.keyDown(kEscape);
          break;
        case SDL_CONTROLLER_BUTTON_START:
          rt_.keyDown(kEnter);
          rt_.focusKey(kEnter);
          break;
        default:
          break;
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = find(e.caxis.which);
      if (!p) return true;
      // SDL's axes are negative to the left and upwards, hence the negated tests. A jump from
      // -20000 to 20000 drops left and takes right in one event.
      const int v = e.caxis.value;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        p->stick[0] = stickHolds(p->stick[0], -v);
        p->stick[2] = stickHolds(p->stick[2], v);
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        p->stick[1] = stickHolds(p->stick[1], -v);
        p->stick[3] = stickHolds(p->stick[3], v);
      }
      sync();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform
