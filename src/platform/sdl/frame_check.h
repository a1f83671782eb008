#pragma once

// Checks what a window shows: every frame, just before it is presented, the pixels it drew
// (read back from the window's own output, whatever path drew them: only the parts that
// changed, or cached layers) are compared with the same state drawn afresh and whole, into the
// same output, by a renderer of its own that keeps no picture between frames. Where the game
// presents nothing (it found nothing changed), the picture it presented last must still be the
// state drawn afresh. A frame where they differ is saved, both pictures and their difference,
// so the fault can be seen.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/assets.h"
#include "runtime/runtime.h"

namespace platform {

class SdlRenderer;

class FrameCheck {
 public:
  // Frames that differ are saved in `dir` (made if missing), the first kSaved of them.
  static constexpr int kSaved = 12;
  // Channel values may differ by this much (rounding of blends drawn in another order).
  static constexpr int kTolerance = 3;

  FrameCheck(rt::Runtime& runtime, SDL_Renderer* sdl, SdlRenderer& shown, const rt::AssetLibrary& assets,
             std::filesystem::path dir);
  ~FrameCheck();
  FrameCheck(const FrameCheck&) = delete;
  FrameCheck& operator=(const FrameCheck&) = delete;

  // The frame drawn and not yet presented: compared, and left in the output drawn afresh.
  void compare();
  // The clock moved and no frame was presented: the last one presented is compared with the
  // state now.
  void unchanged();
  // The window's renderer was asked for pictures ahead (rt::Runtime::prepareAhead): so is the
  // check's, so that both know the same of them (what a picture begun ahead hides is left
  // out of the next frame; one begun in the frame hides nothing yet).
  void ahead();

  std::uint64_t frames() const { return frames_; }
  std::uint64_t stills() const { return stills_; }
  std::uint64_t mismatches() const { return mismatches_; }
  // One line: frames and steps checked, by which renderer, how many differed and where the first
  // ones were saved.
  std::string summary() const;

 private:
  bool read(std::vector<Uint32>& into, int w, int h);
  // The state drawn afresh into the output, and read back into b_.
  void drawFresh(int w, int h);
  // `shown` against b_; a mismatch is counted, and saved as `stem`-shown/-fresh/-diff.png.
  void judge(const std::vector<Uint32>& shown, int w, int h, const std::string& what,
             const std::string& stem);
  void save(const std::vector<Uint32>& shown, const std::vector<Uint32>& fresh, int w, int h,
            const std::string& stem);

  rt::Runtime& rt_;
  SDL_Renderer* sdl_;
  SdlRenderer& shown_;
  std::unique_ptr<SdlRenderer> fresh_;
  std::filesystem::path dir_;
  std::vector<Uint32> a_, b_;
  std::vector<Uint32> last_;  // the picture presented last
  int lastW_ = 0, lastH_ = 0;
  std::uint64_t frames_ = 0, stills_ = 0, mismatches_ = 0;
  std::string first_;  // what the first mismatch was
};

}  // namespace platform
