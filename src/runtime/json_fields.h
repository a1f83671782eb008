#pragma once

// The fields of one object as JSON: what the automation driver's `dump` shows under "fields".

#include <nlohmann/json.hpp>
#include <string>

#include "fields.h"

namespace rt {

class JsonFields final : public Fields {
 public:
  // `null` and `object` of Fields, besides these.
  using Fields::object;
  void null(std::string_view name) override;
  void object(std::string_view name, DisplayObject* obj) override;
  const nlohmann::json& json() const { return json_; }

 private:
  void boolean(std::string_view name, bool v) override;
  void integer(std::string_view name, long long v) override;
  void number(std::string_view name, double v) override;
  void text(std::string_view name, std::string_view v) override;
  void gridRows(std::string_view name, std::span<const std::span<const int>> rows) override;
  void listBegin(std::string_view name) override;
  void listItem(const DisplayObject* obj) override;
  void listEnd() override;

  nlohmann::json json_ = nlohmann::json::object();
  std::string list_;  // the name of the list being listed
  nlohmann::json items_;
};

}  // namespace rt
