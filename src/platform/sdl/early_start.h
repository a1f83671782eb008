#pragma once

// A window's first frame waits mostly on its pictures (the title's background: 15 to 20 ms at
// 800 x 500), and the video system's start before it (30 ms and more) leaves the other cores
// idle. So the pictures the first frame will draw are begun before the video system starts, at
// the size the window is expected to open at; the renderer makes them into textures when the
// frame draws them. Where the window opens at another size they are dropped unused.

#include <optional>
#include <thread>

#include "platform/sdl/art_in_making.h"
#include "platform/sdl/window.h"
#include "runtime/runtime.h"

namespace platform {

// The desktop's usable size as the video system will find it, asked of the display server
// itself; none where it cannot be known before the video system starts.
std::optional<Size> desktopSize();

// Begins in `art` the pictures that the frame `rt` shows now draws into a w x h pixel window.
// Nothing of what the runtime remembers of the frames it drew changes.
void beginFirstFrame(rt::Runtime& rt, ArtInMaking& art, int w, int h);

// The first frame's pictures begun on a thread of its own, at the size a window asked to open at
// w x h (0 x 0: 1200 x 750, or less on a small desktop) will have, while the thread that made
// this starts the video system and opens the window. `rt` is only read, and must not change
// until take().
class EarlyStart {
 public:
  EarlyStart(rt::Runtime& rt, const rt::AssetLibrary& assets, int w, int h);
  ~EarlyStart();
  EarlyStart(const EarlyStart&) = delete;
  EarlyStart& operator=(const EarlyStart&) = delete;

  // Once the thread is done: the pictures, where they were begun for a w x h pixel window;
  // otherwise they are dropped, and null comes back.
  ArtInMaking* take(int w, int h);

 private:
  void join();

  ArtInMaking art_;
  std::optional<Size> size_;
  std::thread thread_;
};

}  // namespace platform
