/*
 * Stamps each event with the clock's value as it is added, and hands over the batch once.
 */
#include "event_log.h"

namespace rt {

void EventLog::add(nlohmann::json event) {
  if (!kept_) return;
  event["t"] = clock_;
  events_.push_back(std::move(event));
}

nlohmann::json EventLog::take() {
  nlohmann::json list = nlohmann::json::array();
  for (auto& e : events_) list.push_back(std::move(e));
  events_.clear();
  return list;
}

}  // namespace rt
