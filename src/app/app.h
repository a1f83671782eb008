#pragma once

#include <memory>

#include "runtime/runtime.h"

namespace game {

// The app's root: the main controller, set up in its constructor.
std::shared_ptr<rt::DisplayObject> createMain(rt::Runtime& runtime);

// Whether the root made by createMain shows a screen other than the title (see
// main::awayFromTitle); false for any other root.
bool awayFromTitle(const rt::DisplayObject& root);

}  // namespace game
