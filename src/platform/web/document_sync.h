#pragma once

// Keeps the browser's copy of the documents folder in step with the in-memory one. The
// folder lives in memory and is copied to IndexedDB by an asynchronous sync; a sync started
// while another runs may write an older state last, so at most one is in flight, and writes
// made meanwhile are covered by exactly one more sync once it ends.
//
// Plain C++ (no emscripten), so its rules are tested on the desktop.

#include <functional>

#include "runtime/backend.h"

namespace platform::web {

class DocumentSync {
 public:
  // `start` begins one sync; its end must be reported through finished().
  explicit DocumentSync(std::function<void()> start) : start_(std::move(start)) {}

  // A file was written.
  void wrote();
  // The sync in flight ended (`ok` false: it failed, and the next write retries it).
  void finished(bool ok);

  bool idle() const { return !inFlight_ && !again_; }
  int started() const { return started_; }
  int failures() const { return failures_; }

 private:
  std::function<void()> start_;
  bool inFlight_ = false;
  bool again_ = false;  // a write came while a sync was in flight
  int started_ = 0;
  int failures_ = 0;
};

// The page's files: kept by `files` (the in-memory folder), and every write that succeeded
// handed to `sync` the moment it is complete, whether or not anything keeps the event log.
class SyncedFiles final : public rt::FileBackend {
 public:
  SyncedFiles(rt::FileBackend& files, DocumentSync& sync) : files_(files), sync_(sync) {}
  bool exists(const std::filesystem::path& file) const override { return files_.exists(file); }
  std::optional<std::uintmax_t> size(const std::filesystem::path& file) const override {
    return files_.size(file);
  }
  std::optional<std::string> read(const std::filesystem::path& file, std::size_t limit) const override {
    return files_.read(file, limit);
  }
  bool write(const std::filesystem::path& file, const std::string& text) override;
  bool writeDurably(const std::filesystem::path& file, const std::string& text, std::string& why) override;

 private:
  rt::FileBackend& files_;
  DocumentSync& sync_;
};

}  // namespace platform::web
