#pragma once

// Sound through SDL_mixer. With no usable audio device (CI, a headless machine) the game
// simply stays silent: plays give no channel and nothing is printed.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/assets.h"
#include "runtime/backend.h"

struct Mix_Chunk;  // this header stays free of SDL: the game's main includes it

namespace platform {

class SdlAudio final : public rt::AudioBackend {
 public:
  explicit SdlAudio(const rt::AssetLibrary& assets);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return open_; }

  // The handle returned is unique to this playback, not the mixer channel itself: the runtime
  // may stop a sound long after it ended, when its channel already plays something else, and
  // that must not cut the other sound.
  int play(const std::string& name, int loops) override;
  void stop(int playback) override;
  void pauseAll(bool paused) override;
  // Whether that playback is still sounding (false for a stopped, ended or silent one).
  bool playing(int playback) const;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const;
  };
  Mix_Chunk* chunk(const std::string& name);

  const rt::AssetLibrary& assets_;
  bool open_ = false;
  bool subsystem_ = false;
  int nextPlayback_ = 0;
  std::vector<int> playbackOf_;  // per mixer channel: the playback it was last given
  std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>>
      chunks_;  // null: the file could not be loaded
};

}  // namespace platform
