#pragma once

// Keeps the browser's copy of the documents folder in step with the in-memory one. The
// folder lives in memory and is copied to IndexedDB by an asynchronous sync; a sync started
// while another runs may write an older state last, so at most one is in flight, and writes
// made meanwhile are covered by exactly one more sync once it ends.
//
// Plain C++ (no emscripten), so its rules are tested on the desktop.

#include <cstddef>
#include <functional>

#include "runtime/event_log.h"

namespace platform::web {

class DocumentSync {
 public:
  // `start` begins one sync; its end must be reported through finished().
  explicit DocumentSync(std::function<void()> start) : start_(std::move(start)) {}

  // A file was written.
  void wrote();
  // The sync in flight ended (`ok` false: it failed, and the next write retries it).
  void finished(bool ok);
  // Looks at the events logged since the last look and reports file writes. A log found
  // shorter than at the last look was emptied by someone else, maybe with writes in it: that
  // counts as a write. The owner of the log looks before emptying it and calls logTaken().
  void watch(const rt::EventLog& log);
  // The log was just emptied, after a watch().
  void logTaken() { seen_ = 0; }

  bool idle() const { return !inFlight_ && !again_; }
  int started() const { return started_; }
  int failures() const { return failures_; }

 private:
  std::function<void()> start_;
  bool inFlight_ = false;
  bool again_ = false;  // a write came while a sync was in flight
  std::size_t seen_ = 0;
  int started_ = 0;
  int failures_ = 0;
};

}  // namespace platform::web
