/*
 * Counts requests and lets each answer settle one of them, set the status and call the waiting
 * listeners once. An answer with no request pending is refused and changes nothing.
 */
#include "permission.h"

#include "event_log.h"

namespace rt {

std::string permissionWord(PermissionStatus s) {
  switch (s) {
    case PermissionStatus::Granted:
      return "granted";
    case PermissionStatus::Denied:
      return "denied";
    case PermissionStatus::Unknown:
      break;
  }
  return "unknown";
}

std::optional<PermissionStatus> parsePermission(std::string_view word) {
  if (word == "granted") return PermissionStatus::Granted;
  if (word == "denied") return PermissionStatus::Denied;
  if (word == "unknown") return PermissionStatus::Unknown;
  return std::nullopt;
}

// ---- Permission

void Permission::request(const std::filesystem::path&) {
  ++pending_;
  log_.add({{"kind", "permission"}, {"call", "request"}});
}

void Permission::onceAnswer(std::weak_ptr<const void> owner, std::function<void(PermissionStatus)> listener) {
  listeners_.emplace_back(std::move(owner), std::move(listener));
}

bool Permission::deliver(PermissionStatus answer) {
  if (pending_ == 0) return false;
  --pending_;
  status_ = answer;
  // Moved out first, so a listener that registers another while it runs adds to the emptied list,
  // and the new one waits for the next answer.
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& [owner, fn] : listeners)
    if (auto alive = owner.lock()) fn(answer);
  return true;
}

}  // namespace rt
