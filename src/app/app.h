#pragma once

#include <memory>

#include "runtime/runtime.h"

namespace game {

// The app's root: the main controller, set up in its constructor.
std::shared_ptr<rt::DisplayObject> createMain(rt::Runtime& runtime);

}  // namespace game
