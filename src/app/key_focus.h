#pragma once

// Keyboard and game-pad play of the screens: a focus that the arrows move among the armed
// buttons of the screen in front, and Enter or Space (a game pad's south button) to tap the one
// it is on. Which buttons those are is the main controller's to say; a button counts only
// while it is armed and a finger at its centre would reach it, so the focus goes exactly where
// taps go (never under a screen that covers it, nor to one still opening or fading).
//
// The focus is shown only once a key has moved or used it: a touch or mouse player never sees
// it. It is drawn by a mark of its own on the stage, above the app, so the app's display tree
// is what it is without it.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/runtime.h"

namespace game {

class KeyFocus {
 public:
  // Fills in the listeners of the buttons that may take the focus, the one it goes to first
  // leading; a button counts while its listener is armed.
  using Buttons = std::function<void(std::vector<const rt::TapListener*>&)>;

  KeyFocus(rt::Runtime& runtime, Buttons buttons);

  // Arrows (37 to 40) move the focus to the nearest button that way (the first arrow only shows
  // it); Enter (13) and Space (32) tap the button it is on. False when the key did nothing here.
  bool key(int code);

  // The button the focus is on and where its mark stands: shown, and a button to stand on.
  struct Mark {
    rt::DisplayObject* button = nullptr;
    rt::Rect around;
    double alpha = 1;
  };
  std::optional<Mark> mark() const;
  rt::DisplayObject* focused() const;

 private:
  // The buttons that take taps now, in the main controller's order.
  const std::vector<rt::DisplayObject*>& live() const;
  rt::DisplayObject* current(const std::vector<rt::DisplayObject*>& buttons) const;
  rt::Runtime& rt_;
  Buttons buttons_;
  mutable std::vector<const rt::TapListener*> listeners_;
  mutable std::vector<rt::DisplayObject*> scratch_;
  std::weak_ptr<rt::DisplayObject> chosen_;  // where the player moved it; else the first button
  bool shown_ = false;
};

// The focus mark: four gold corner brackets around the focused button, at its alpha.
class FocusMark : public rt::DisplayObject {
 public:
  // Draws nothing once `owner` (which holds `focus`) is gone.
  FocusMark(rt::Runtime& runtime, std::weak_ptr<const void> owner, const KeyFocus& focus);
  std::string className() const override { return "focusMark"; }
  void draw(rt::Renderer& renderer, const rt::Transform& t, double alpha) const override;
  static constexpr double kCorner = 28;  // side of a corner's art
  static constexpr double kOutset = 9;   // how far the brackets stand out from the button

 private:
  std::weak_ptr<const void> owner_;
  const KeyFocus& focus_;
};

}  // namespace game
