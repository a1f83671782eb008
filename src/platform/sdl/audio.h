#pragma once

// Sound through SDL's own audio device, mixed here. Every sound of the game is 16-bit mono
// at 44100 Hz, so the device is opened in that format (SDL converts for the hardware) and
// mixing is a sum of samples, kept below full scale by a limiter: no mixing library and its
// decoders to load and keep resident.
// Short sounds are held in memory; a long one (the music) is read from its file as it plays,
// from 16-bit PCM in a WAV file or decoded from Ogg Vorbis (stb_vorbis) on the way. That
// reading is never the device callback's: each long sound playing has a ring of samples read
// ahead of it, filled by a thread of the mixer's own or, where there are no threads (the
// browser), by feed() from the main loop; the callback only adds up samples in memory, so it
// never waits, allocates or touches a file.
// With no usable audio device (CI, a headless machine) the game simply stays silent: plays
// give no handle and nothing is printed.
// Opening the device takes about 10 ms, found or not: the desktop opens it only once its first
// frame is on the screen (Opening::Later, then start()). Until then sounds are taken as ever,
// each with its voice and handle, and wait; they sound from their beginning once the device
// opens, or are dropped, files closed, if it will not.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/assets.h"
#include "runtime/backend.h"

namespace platform {

class SdlAudio final : public rt::AudioBackend {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kVoices = 32;  // sounds at once; one more is refused, not mixed in

  // Who reads long sounds ahead of the device: a thread of the mixer's own, or the owner,
  // calling feed() at least every few frames.
  enum class Feeding { Thread, ByCaller };
  // Samples a long sound is read ahead, at most: about a third of a second.
  static constexpr std::size_t kAhead = 16384;

  // When the device is opened: in the constructor, or by start().
  enum class Opening { Now, Later };

  explicit SdlAudio(const rt::AssetLibrary& assets, Feeding feeding = Feeding::Thread,
                    Opening opening = Opening::Now);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device (and the feeding thread), once: later calls do nothing. Paused by
  // pauseAll() before, it opens paused.
  void start();
  bool open() const { return device_ != 0; }
  // Whether the device is open and paused.
  bool devicePaused() const;

  // The handle returned is unique to this playback, not the voice itself: the runtime may
  // stop a sound long after it ended, when its voice already plays something else, and that
  // must not cut the other sound.
  // On an open device fed by a thread, a play that has a file to read (a sound's first play,
  // any play of a streamed sound) takes its voice at once and leaves the reading to the
  // feeding thread, where it starts sounding a few milliseconds later: the caller's frame
  // never waits for a file or a decoder. Elsewhere the caller reads.
  int play(const std::string& name, int loops) override;
  void stop(int playback) override;
  void pauseAll(bool paused) override;
  // Reads the sound's file ahead of its first play (a held sound's samples decoded, a streamed
  // one's length): on the feeding thread, or at the next feed() where the caller feeds. A play
  // that comes first takes it over, or waits for the read under way.
  void prepare(const std::string& name) override;
  // Whether the sound is read and held ready for its next play.
  bool ready(const std::string& name);
  // Whether that playback is still sounding (false for a stopped, ended or silent one).
  bool playing(int playback) const;

  // Mixes `count` samples of everything playing into `out` (what the device's thread calls;
  // public so that tests can mix without a device). Sounds that together would pass
  // kCeiling are turned down for as long as they would, and come back up over kRelease
  // seconds: an explosion over the music ducks it rather than clipping.
  static constexpr std::int32_t kCeiling = 29205;  // -1 dBFS
  static constexpr double kRelease = 0.25;
  void mix(std::int16_t* out, int count);
  // The same under the device's lock, as its thread mixes: beside a feeding thread that may
  // begin a play meanwhile.
  void mixLocked(std::int16_t* out, int count) {
    Lock lock(device_);
    mix(out, count);
  }
  // Samples mixed so far: still while the sound is paused.
  std::uint64_t mixed() const { return mixed_.load(std::memory_order_relaxed); }
  // Reads every long sound playing ahead as far as it goes (Feeding::ByCaller; with a thread
  // of its own it does nothing, the thread does it).
  void feed();
  // Samples of long sounds that the mix left silent because they had not been read in time;
  // such a sound goes on from where it was, losing nothing.
  std::uint64_t starved() const { return starved_.load(std::memory_order_relaxed); }
  // Files the caller's own thread read for its plays.
  std::uint64_t readByCaller() const { return readByCaller_; }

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
  // A streamed sound as it plays: its reader, and the samples read ahead of the mix.
  class Stream;

 private:
  struct Voice {
    const Sound* sound = nullptr;  // null: free
    int playback = -1;
    std::size_t at = 0;  // a held sound's next sample
    int loops = 0;       // a held sound's repeats still to come; -1 for ever
    // A streamed sound's own. The callback never lets go of it (that may free memory or close
    // a file): it is replaced or dropped outside the callback.
    std::shared_ptr<Stream> stream;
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
  // A play begun on the feeding thread: its voice is held silent (its sound &waiting_) until
  // the sound is read, and a streamed one's file opened and its first samples read.
  struct Start {
    int playback;
    std::string name;
    int loops;
    const Sound* sound;  // once read: null when it cannot be played
    bool read;
  };
  // Takes a free voice for `s` (with `stream`, for a streamed sound): its playback, or -1 when
  // every voice is taken.
  int takeVoice(const Sound* s, int loops, std::shared_ptr<Stream> stream);
  // play() where the feeding thread reads: `known` is the sound when it was read before.
  int startOnFeeder(const std::string& name, const Sound* known, int loops);
  // Begins the first start whose sound is read; false when none is. The feeding thread's.
  bool beginStart(std::unique_lock<std::mutex>& lock);
  static void callback(void* self, std::uint8_t* stream, int bytes);
  // Writes one block of summed samples, turned down where they would pass the ceiling.
  void limit(const std::int32_t* sum, std::int16_t* out, int n);
  const Sound* sound(const std::string& name);
  // What the feeder has read for prepare(), taken in among the sounds.
  void takeRead();
  // Reads the next sound asked for by prepare(); false when none waits. The feeding side's.
  bool readAsked(std::unique_lock<std::mutex>& lock);
  // Reads ahead for every stream being fed, and drops those that will give no more; whether
  // any of them took samples.
  bool feedStreams();
  void feedLoop();  // the feeding thread's
  void wakeFeeder();
  bool openDevice();
  // The device would not open: every sound taken is let go, and its file closed.
  void dropAll();

  const rt::AssetLibrary& assets_;
  // Waiting: not opened yet, sounds wait in their voices. Silent: no device, none will be.
  enum class State { Waiting, Open, Silent } state_ = State::Waiting;
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  int nextPlayback_ = 0;
  std::atomic<std::uint64_t> mixed_{0};
  std::array<Voice, kVoices> voices_;
  std::map<std::string, std::unique_ptr<Sound>> sounds_;  // null: the file could not be loaded
  double gain_ = 1;  // the limiter's gain, carried from one block to the next
  std::atomic<std::uint64_t> starved_{0};

  // The streams still to be read ahead, and whether the feeding thread is to end or the device
  // is paused (it then waits, once every stream is full), all under feedMutex_. The device's
  // lock is never taken with it.
  Feeding feeding_;
  std::mutex feedMutex_;
  std::condition_variable feedWake_;
  std::vector<std::shared_ptr<Stream>> fed_;
  std::vector<std::shared_ptr<Stream>> pass_;  // the streams of one feeding pass, for its storage
  // The sounds prepare() or a play asked for, each name and file, still to be read; the one
  // being read; and those read, to be taken in among the sounds. `read_` is signalled as each
  // is. The plays to begin on the feeding thread.
  std::deque<std::pair<std::string, std::string>> toRead_;
  std::string reading_;
  std::vector<std::pair<std::string, std::unique_ptr<Sound>>> readAhead_;
  std::condition_variable read_;
  std::deque<Start> starts_;
  // The caller's: the sounds asked to be read, not yet among the sounds, and the count above.
  std::set<std::string> asked_;
  std::uint64_t readByCaller_ = 0;
  const Sound waiting_{};  // what a voice plays while its start waits for the feeding thread
  bool quit_ = false, paused_ = false;
  std::thread feeder_;
};

}  // namespace platform
