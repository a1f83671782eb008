/*
 * Gathers the fields an object reports into one JSON object keyed by field name, so a name
 * reported twice keeps its last value. Plain values are stored at once, while a list builds up in
 * items_ from listBegin to listEnd. Display objects appear by name only, so a dump does not
 * descend into them.
 */
#include "json_fields.h"

#include "display.h"

namespace rt {

namespace {
nlohmann::json nameOf(const DisplayObject* obj) {
  if (!obj) return nullptr;
  return obj->name;
}
}  // namespace

void JsonFields::null(std::string_view name) {
  json_[std::string(name)] = nullptr;
}

void JsonFields::object(std::string_view name, DisplayObject* obj) {
  json_[std::string(name)] = nameOf(obj);
}

void JsonFields::boolean(std::string_view name, bool v) {
  json_[std::string(name)] = v;
}

void JsonFields::integer(std::string_view name, long long v) {
  json_[std::string(name)] = v;
}

void JsonFields::number(std::string_view name, double v) {
  json_[std::string(name)] = v;
}

void JsonFields::text(std::string_view name, std::string_view v) {
  json_[std::string(name)] = std::string(v);
}

void JsonFields::gridRows(std::string_view name, std::span<const std::span<const int>> rows) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& row : rows) {
    nlohmann::json r = nlohmann::json::array();
    for (int v : row) r.push_back(v);
    out.push_back(std::move(r));
  }
  json_[std::string(name)] = std::move(out);
}

void JsonFields::listBegin(std::string_view name) {
  // Copied, as the view need not last until listEnd. A list begun before the previous one ends
  // would discard its items.
  list_ = name;
  items_ = nlohmann::json::array();
}

void JsonFields::listItem(const DisplayObject* obj) {
  items_.push_back(nameOf(obj));
}

void JsonFields::listEnd() {
  json_[list_] = std::move(items_);
}

}  // namespace rt
