#pragma once

// Reflection of a game object's public fields, for the automation driver's `dump` and for
// PATH lookups. Each class lists its fields once, in `DisplayObject::reflect`.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class DisplayObject;

class Fields {
 public:
  // Collects every field as JSON.
  Fields() = default;
  // Looks only for the display object held by the field `wanted`.
  explicit Fields(std::string_view wanted) : wanted_(wanted), searching_(true) {}

  void operator()(std::string_view name, bool v) { put(name, v); }
  void operator()(std::string_view name, int v) { put(name, v); }
  void operator()(std::string_view name, long v) { put(name, v); }
  void operator()(std::string_view name, long long v) { put(name, v); }
  void operator()(std::string_view name, double v) { put(name, v); }
  void operator()(std::string_view name, const std::string& v) { put(name, v); }
  void operator()(std::string_view name, const char* v) { put(name, std::string(v)); }
  void null(std::string_view name) { put(name, nullptr); }

  template <class Grid>
  void grid(std::string_view name, const Grid& g) {
    if (searching_) return;
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : g) {
      nlohmann::json r = nlohmann::json::array();
      for (auto v : row) r.push_back(v);
      rows.push_back(std::move(r));
    }
    json_[std::string(name)] = std::move(rows);
  }

  void object(std::string_view name, DisplayObject* obj);
  template <class T>
  void object(std::string_view name, const std::shared_ptr<T>& obj) {
    object(name, static_cast<DisplayObject*>(obj.get()));
  }
  template <class T>
  void objects(std::string_view name, const std::vector<std::shared_ptr<T>>& list) {
    if (searching_) return;
    nlohmann::json names = nlohmann::json::array();
    for (const auto& o : list) names.push_back(nameOf(o.get()));
    json_[std::string(name)] = std::move(names);
  }

  const nlohmann::json& json() const { return json_; }
  DisplayObject* found() const { return found_; }

 private:
  static nlohmann::json nameOf(const DisplayObject* obj);
  template <class V>
  void put(std::string_view name, V&& v) {
    if (!searching_) json_[std::string(name)] = std::forward<V>(v);
  }

  nlohmann::json json_ = nlohmann::json::object();
  std::string wanted_;
  bool searching_ = false;
  DisplayObject* found_ = nullptr;
};

}  // namespace rt
