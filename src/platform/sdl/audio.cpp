#include "platform/sdl/audio.h"

#include <limits>

#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_ptrs.h"

namespace platform {

namespace {

constexpr int kChannels = 32;

}  // namespace

SdlAudio::SdlAudio(const rt::AssetLibrary& assets) : assets_(assets) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  subsystem_ = true;
  for (int rate : {44100, 22050}) {
    if (Mix_OpenAudio(rate, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
      open_ = true;
      break;
    }
  }
  if (!open_) return;
  int n = Mix_AllocateChannels(kChannels);
  playbackOf_.assign(static_cast<std::size_t>(n > 0 ? n : 0), -1);
}

SdlAudio::~SdlAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    chunks_.clear();  // chunks go before the device they were made for
    Mix_CloseAudio();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::ChunkDeleter::operator()(Mix_Chunk* c) const {
  Mix_FreeChunk(c);
}

Mix_Chunk* SdlAudio::chunk(const std::string& name) {
  auto it = chunks_.find(name);
  if (it == chunks_.end()) it = chunks_.emplace(name, Mix_LoadWAV(assets_.soundFile(name).c_str())).first;
  return it->second.get();
}

int SdlAudio::play(const std::string& name, int loops) {
  if (!open_) return -1;
  Mix_Chunk* c = chunk(name);
  if (c == nullptr) return -1;
  int ch = Mix_PlayChannel(-1, c, loops);
  if (ch < 0 || static_cast<std::size_t>(ch) >= playbackOf_.size()) return -1;
  nextPlayback_ = nextPlayback_ == std::numeric_limits<int>::max() ? 0 : nextPlayback_ + 1;
  playbackOf_[static_cast<std::size_t>(ch)] = nextPlayback_;
  return nextPlayback_;
}

void SdlAudio::stop(int playback) {
  if (!open_ || playback < 0) return;
  for (std::size_t ch = 0; ch < playbackOf_.size(); ++ch) {
    if (playbackOf_[ch] == playback) {
      Mix_HaltChannel(static_cast<int>(ch));
      playbackOf_[ch] = -1;
    }
  }
}

bool SdlAudio::playing(int playback) const {
  if (!open_ || playback < 0) return false;
  for (std::size_t ch = 0; ch < playbackOf_.size(); ++ch)
    if (playbackOf_[ch] == playback) return Mix_Playing(static_cast<int>(ch)) != 0;
  return false;
}

void SdlAudio::pauseAll(bool paused) {
  if (!open_) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

}  // namespace platform
