#pragma once

// Reflection of a game object's public fields, for the automation driver's `dump` and for
// PATH lookups. Each class lists its fields once, in `DisplayObject::reflect`, to a Fields:
// the driver's own kinds collect them (json_fields.h) or look for one among them.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class DisplayObject;

class Fields {
 public:
  virtual ~Fields() = default;

  void operator()(std::string_view name, bool v) { boolean(name, v); }
  void operator()(std::string_view name, int v) { integer(name, v); }
  void operator()(std::string_view name, long v) { integer(name, v); }
  void operator()(std::string_view name, long long v) { integer(name, v); }
  void operator()(std::string_view name, double v) { number(name, v); }
  void operator()(std::string_view name, const std::string& v) { text(name, v); }
  void operator()(std::string_view name, const char* v) { text(name, v); }
  virtual void null(std::string_view name) = 0;

  // A grid of cells, as rows.
  template <std::size_t Rows, std::size_t Cols>
  void grid(std::string_view name, const std::array<std::array<int, Cols>, Rows>& g) {
    std::array<std::span<const int>, Rows> rows;
    for (std::size_t r = 0; r < Rows; ++r) rows[r] = g[r];
    gridRows(name, rows);
  }

  // A field that holds a display object (null when it holds none).
  virtual void object(std::string_view name, DisplayObject* obj) = 0;
  template <class T>
  void object(std::string_view name, const std::shared_ptr<T>& obj) {
    object(name, static_cast<DisplayObject*>(obj.get()));
  }
  // A list of display objects.
  template <class T>
  void objects(std::string_view name, const std::vector<std::shared_ptr<T>>& list) {
    listBegin(name);
    for (const auto& o : list) listItem(o.get());
    listEnd();
  }

 protected:
  virtual void boolean(std::string_view name, bool v) = 0;
  virtual void integer(std::string_view name, long long v) = 0;
  virtual void number(std::string_view name, double v) = 0;
  virtual void text(std::string_view name, std::string_view v) = 0;
  virtual void gridRows(std::string_view name, std::span<const std::span<const int>> rows) = 0;
  virtual void listBegin(std::string_view name) = 0;
  virtual void listItem(const DisplayObject* obj) = 0;
  virtual void listEnd() = 0;
};

}  // namespace rt
