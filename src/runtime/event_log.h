#pragma once

// The events the automation driver's `log` answers with (sounds, banner calls, the storage
// permission, file writes, the exit), each stamped with the virtual time it happened at.

#include <nlohmann/json.hpp>
#include <vector>

#include "clock.h"

namespace rt {

class EventLog {
 public:
  explicit EventLog(const Ms& clock) : clock_(clock) {}
  // Events are kept until taken; where nothing will ever take them (a window with no script),
  // they are not kept at all, so a long session does not grow without bound.
  void keep(bool kept) {
    kept_ = kept;
    if (!kept_) events_.clear();
  }
  void add(nlohmann::json event);
  nlohmann::json take();
  const std::vector<nlohmann::json>& pending() const { return events_; }

 private:
  const Ms& clock_;
  std::vector<nlohmann::json> events_;
  bool kept_ = true;
};

}  // namespace rt
