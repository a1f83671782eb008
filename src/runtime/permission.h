#pragma once

// The storage permission: its status, its requests (logged) and the answers to them.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

class EventLog;

enum class PermissionStatus { Granted, Denied, Unknown };
std::string permissionWord(PermissionStatus s);  // "granted", "denied", "unknown"
std::optional<PermissionStatus> parsePermission(std::string_view word);

class Permission {
 public:
  explicit Permission(EventLog& log, PermissionStatus start) : log_(log), status_(start) {}
  PermissionStatus status() const { return status_; }
  void request(const std::filesystem::path& path);
  // One answer event: the listener is dropped after it has fired once.
  void onceAnswer(std::weak_ptr<const void> owner, std::function<void(PermissionStatus)> listener);
  // Delivers an answer to the pending request (the automation driver's `answer`).
  bool deliver(PermissionStatus answer);
  int pendingRequests() const { return pending_; }

 private:
  EventLog& log_;
  PermissionStatus status_;
  int pending_ = 0;
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void(PermissionStatus)>>> listeners_;
};

}  // namespace rt
