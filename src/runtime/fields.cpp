/*
 * While searching, keeps the first object field whose name matches; otherwise writes the object's
 * name, or null, as JSON.
 */
#include "fields.h"

#include "display.h"

namespace rt {

void Fields::object(std::string_view name, DisplayObject* obj) {
  if (searching_) {
    if (!found_ && name == wanted_) found_ = obj;
    return;
  }
  json_[std::string(name)] = nameOf(obj);
}

nlohmann::json Fields::nameOf(const DisplayObject* obj) {
  if (!obj) return nullptr;
  return obj->name;
}

}  // namespace rt
