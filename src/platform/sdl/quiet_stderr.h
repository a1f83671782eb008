#pragma once

// Silences standard error for as long as it lives. Some system libraries behind SDL (sound
// servers, display protocols) print their own complaints when the device they look for is
// missing; that is a normal case for this game, reported once by the game itself if at all.
// Only for start-up, while no other thread writes.

#include <fcntl.h>
#include <unistd.h>

namespace platform {

class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform
