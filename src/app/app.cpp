#include "app/app.h"

#include "app/main.h"

namespace game {

std::shared_ptr<rt::DisplayObject> createMain(rt::Runtime& runtime) {
  for (const char* sound : kSounds) runtime.assets().requireSound(sound);
  return std::make_shared<game::main>(runtime);
}

}  // namespace game
