#include "app/app.h"

#include "app/main.h"

namespace game {

std::shared_ptr<rt::DisplayObject> createMain(rt::Runtime& runtime) {
  return std::make_shared<game::main>(runtime);
}

}  // namespace game
