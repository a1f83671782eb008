#pragma once

// A one-shot timer on the virtual clock, tied to its own life.

#include <cstdint>
#include <functional>
#include <memory>

#include "clock.h"

namespace rt {

class Runtime;

// A one-shot timer that can be started again after it fired.
class Timer {
 public:
  Timer(Runtime& runtime, Ms delay);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  std::function<void()> onComplete;
  void start();  // (re)starts the full delay
  void stop();
  bool running() const { return running_; }
  Ms delay() const { return delay_; }

 private:
  Runtime& rt_;
  Ms delay_;
  bool running_ = false;
  // Lives as long as the timer, so nothing of it runs once it is gone; a completion due from
  // an earlier start is told apart by its generation, which costs no allocation per start.
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  std::uint64_t generation_ = 0;
};

}  // namespace rt
