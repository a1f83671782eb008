#include "timer.h"

#include "runtime.h"

namespace rt {

Timer::Timer(Runtime& runtime, Ms delay) : rt_(runtime), delay_(delay) {}
Timer::~Timer() = default;

void Timer::start() {
  // A new generation: a pending completion of an earlier start no longer counts.
  const std::uint64_t generation = ++generation_;
  running_ = true;
  rt_.after(token_, delay_, [this, generation] {
    if (generation != generation_) return;
    running_ = false;
    if (onComplete) {
      auto fn = onComplete;
      fn();
    }
  });
}

void Timer::stop() {
  ++generation_;
  running_ = false;
}

}  // namespace rt
