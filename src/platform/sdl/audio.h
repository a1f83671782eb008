#pragma once

// Sound through SDL's own audio device, mixed here. Every sound of the game is 16-bit mono
// at 44100 Hz, so the device is opened in that format (SDL converts for the hardware) and
// mixing is a sum of samples, kept below full scale by a limiter: no mixing library and its
// decoders to load and keep resident.
// Short sounds are held in memory; a long one (the music) is read from its file as it plays,
// from 16-bit PCM in a WAV file or decoded from Ogg Vorbis (stb_vorbis) on the way.
// With no usable audio device (CI, a headless machine) the game simply stays silent: plays
// give no handle and nothing is printed.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/assets.h"
#include "runtime/backend.h"

namespace platform {

class SdlAudio final : public rt::AudioBackend {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kVoices = 32;  // sounds at once; one more is refused, not mixed in

  explicit SdlAudio(const rt::AssetLibrary& assets);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return device_ != 0; }

  // The handle returned is unique to this playback, not the voice itself: the runtime may
  // stop a sound long after it ended, when its voice already plays something else, and that
  // must not cut the other sound.
  int play(const std::string& name, int loops) override;
  void stop(int playback) override;
  void pauseAll(bool paused) override;
  // Whether that playback is still sounding (false for a stopped, ended or silent one).
  bool playing(int playback) const;

  // Mixes `count` samples of everything playing into `out` (what the device's thread calls;
  // public so that tests can mix without a device). Sounds that together would pass
  // kCeiling are turned down for as long as they would, and come back up over kRelease
  // seconds: an explosion over the music ducks it rather than clipping.
  static constexpr std::int32_t kCeiling = 29205;  // -1 dBFS
  static constexpr double kRelease = 0.25;
  void mix(std::int16_t* out, int count);
  // Samples mixed so far: still while the sound is paused.
  std::uint64_t mixed() const { return mixed_.load(std::memory_order_relaxed); }

  // A sound as the mixer holds it: its samples in memory, or where they lie in its file.
  struct Sound {
    std::vector<std::int16_t> samples;  // empty for a streamed sound
    std::string path;                   // the file of a streamed sound
    bool vorbis = false;                // a streamed sound's file is Ogg Vorbis, else our WAV
    long dataOffset = 0;                // where a WAV file's samples begin
    std::size_t length = 0;             // samples in all
  };
  // Reads a WAV or Ogg Vorbis file: held whole when short, else streamed; null when it cannot
  // be played. Any rate and channel count is converted to ours when held whole; a streamed
  // file must have our rate (a Vorbis one may have more channels: they are mixed down).
  static std::unique_ptr<Sound> load(const std::string& path, std::size_t streamFrom);

  // A streamed sound's reader, one per voice playing it.
  class Reader;

 private:
  struct Voice {
    Voice();
    ~Voice();                      // where Reader is known
    const Sound* sound = nullptr;  // null: free
    int playback = -1;
    std::size_t at = 0;              // the next sample
    int loops = 0;                   // repeats still to come; -1 for ever
    std::unique_ptr<Reader> reader;  // a streamed sound's own
  };
  // Unlocks the device on leaving a scope that locked it (no-op without a device).
  class Lock {
   public:
    explicit Lock(std::uint32_t device);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::uint32_t device_;
  };
  static void callback(void* self, std::uint8_t* stream, int bytes);
  // Writes one block of summed samples, turned down where they would pass the ceiling.
  void limit(const std::int32_t* sum, std::int16_t* out, int n);
  const Sound* sound(const std::string& name);

  const rt::AssetLibrary& assets_;
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  int nextPlayback_ = 0;
  std::atomic<std::uint64_t> mixed_{0};
  std::array<Voice, kVoices> voices_;
  std::map<std::string, std::unique_ptr<Sound>> sounds_;  // null: the file could not be loaded
  double gain_ = 1;  // the limiter's gain, carried from one block to the next
};

}  // namespace platform
