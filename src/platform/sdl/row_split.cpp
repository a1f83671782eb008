#include "platform/sdl/row_split.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>

namespace platform {

RowSplit::RowSplit(int helpers) : helpers_(std::max(helpers, 0)) {}

RowSplit::~RowSplit() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  begun_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void RowSplit::runParts(int rows, Parts work) {
  const int parts = std::min(kPartsPerThread * (helpers_ + 1), rows / kMinRows);
  if (parts <= 1 || helpers_ == 0) {
    if (rows > 0) work.call(work.work, 0, rows);
    return;
  }
  std::unique_lock lock(mutex_);
  // A helper started now takes part in this split: it has seen only the ones before.
  while (!noThreads_ && static_cast<int>(threads_.size()) < std::min(helpers_, parts - 1)) {
    try {
      threads_.emplace_back([this, seen = split_] { helperLoop(seen); });
    } catch (const std::system_error&) {
      noThreads_ = true;  // the system gives no more: the parts are shared among those there are
    }
  }
  work_ = work;
  rows_ = rows;
  parts_ = parts;
  nextPart_ = 0;
  partsLeft_ = parts;
  ++split_;
  begun_.notify_all();
  takeParts(lock);
  finished_.wait(lock, [this] { return partsLeft_ == 0; });
  work_ = {nullptr, nullptr};
}

void RowSplit::takeParts(std::unique_lock<std::mutex>& lock) {
  while (nextPart_ < parts_) {
    const int part = nextPart_++;
    const int y0 = static_cast<int>(static_cast<std::int64_t>(rows_) * part / parts_);
    const int y1 = static_cast<int>(static_cast<std::int64_t>(rows_) * (part + 1) / parts_);
    const Parts work = work_;
    lock.unlock();
    work.call(work.work, y0, y1);
    lock.lock();
    if (--partsLeft_ == 0) finished_.notify_one();
  }
}

void RowSplit::helperLoop(std::uint64_t seen) {
  std::unique_lock lock(mutex_);
  for (;;) {
    begun_.wait(lock, [&] { return stopping_ || split_ != seen; });
    if (stopping_) return;
    seen = split_;
    takeParts(lock);
  }
}

int rowHelpers() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 0;  // a page without workers does it all on its one thread
#else
  // With the caller, up to four threads share a blend; the art's own threads and the rest of
  // the system keep cores of their own.
  return std::clamp(SDL_GetCPUCount() - 1, 0, 3);
#endif
}

}  // namespace platform
