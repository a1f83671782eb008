/*
 * Checks each sound in kSounds before building the main controller, and tells whether a given root
 * has left the title.
 */
#include "app/app.h"

#include "app/main.h"

namespace game {

std::shared_ptr<rt::DisplayObject> createMain(rt::Runtime& runtime) {
  for (const char* sound : kSounds) runtime.assets().requireSound(sound);
  return std::make_shared<game::main>(runtime);
}

bool awayFromTitle(const rt::DisplayObject& root) {
  const auto* m = dynamic_cast<const main*>(&root);
  return m != nullptr && m->awayFromTitle();
}

}  // namespace game
