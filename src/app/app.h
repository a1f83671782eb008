#pragma once

#include <array>
#include <memory>

#include "runtime/runtime.h"

namespace game {

// Every sound the game plays, checked when the app starts, so that a damaged sound of a level
// stops the game at start-up rather than in the middle of play.
inline constexpr std::array<const char*, 11> kSounds = {
    "bgSound",      "blastedSting", "caughtSting", "clickSound",  "clockTick", "crowd",
    "explodeSound", "nextLevSound", "shotSting",   "timeUpSting", "zombiePain"};

// The app's root: the main controller, set up in its constructor.
std::shared_ptr<rt::DisplayObject> createMain(rt::Runtime& runtime);

// Whether the root made by createMain shows a screen other than the title (see
// main::awayFromTitle); false for any other root.
bool awayFromTitle(const rt::DisplayObject& root);

}  // namespace game
