#pragma once

// The game in the page's canvas: the browser calls one step per display frame (there is no
// loop of our own to block in), which feeds input and the wall clock to the runtime and
// draws. Input, scaling and pausing behave as in the desktop window. The page's visibility is
// followed the moment it changes: hidden, the game's clock and its sound stop at once (the
// browser stops calling a hidden page's frames, so SDL's own report of it would come only on
// the way back, and the sound would play on meanwhile).

#include <functional>

#include "runtime/assets.h"
#include "runtime/runtime.h"

namespace platform::web {

struct WebWindowConfig {
  std::function<void()> afterStep;  // after each frame's input, clock and drawing
  std::function<void()> onExit;     // the game asked to end; the loop has stopped
};

// Opens the canvas and hands the loop to the browser; returns at once. `rt` and `assets`
// must outlive the page.
void startWindow(rt::Runtime& rt, const rt::AssetLibrary& assets, WebWindowConfig cfg);

// The browser's or the phone's Back: an Escape key, handed to the game at once as one from the
// keyboard would be. Nothing before the window has started.
void pressBack();

}  // namespace platform::web
