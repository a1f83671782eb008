#pragma once

// One big piece of pixel work on a software window (a screen cross-fading over another, a whole
// window's blend at 2560 x 1440) shared out by rows among a few threads of its owner's, the
// caller taking a part too: on one core such a frame takes longer than a display period.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class RowSplit {
 public:
  // Work on fewer rows than this a part is not worth waking a thread for.
  static constexpr int kMinRows = 32;
  // Parts per thread: each thread takes the next part left, so one that the system keeps
  // waiting holds up only a small part of the work, not a whole share of it.
  static constexpr int kPartsPerThread = 4;

  // Up to `helpers` threads besides the caller's, started at the first split that needs them.
  explicit RowSplit(int helpers);
  // Waits for its threads to end; none is in a split then (run() returns only when all is done).
  ~RowSplit();
  RowSplit(const RowSplit&) = delete;
  RowSplit& operator=(const RowSplit&) = delete;

  // Runs work(y0, y1) over rows [0, rows) in contiguous parts, each row in exactly one, and
  // returns once every part is done. Parts may run at once: work must only touch its own rows.
  // Nothing is allocated: the work is called where it stands.
  template <class Work>
  void run(int rows, Work& work) {
    runParts(rows, {&work, [](void* w, int y0, int y1) { (*static_cast<Work*>(w))(y0, y1); }});
  }

 private:
  struct Parts {
    void* work;
    void (*call)(void* work, int y0, int y1);
  };
  void runParts(int rows, Parts work);
  // A helper's life: each split after the `seen`th, until the owner goes.
  void helperLoop(std::uint64_t seen);
  // Takes and does parts of the current split until none is left; called with `lock` held.
  void takeParts(std::unique_lock<std::mutex>& lock);

  const int helpers_;
  std::mutex mutex_;
  std::condition_variable begun_, finished_;
  Parts work_{nullptr, nullptr};
  int rows_ = 0, parts_ = 0, nextPart_ = 0, partsLeft_ = 0;
  std::uint64_t split_ = 0;  // counts splits, so a helper sees each new one once
  bool stopping_ = false;
  bool noThreads_ = false;  // a thread could not be started: no more are tried
  std::vector<std::thread> threads_;
};

// Helpers for a software window's pixel work on this machine: none where there are no threads.
int rowHelpers();

}  // namespace platform
