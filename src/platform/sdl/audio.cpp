#include "platform/sdl/audio.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_ptrs.h"
#include "runtime/text_io.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace platform {

// Reads a streamed sound from the first sample on.
class SdlAudio::Reader {
 public:
  virtual ~Reader() = default;
  // Null when the file cannot be opened.
  static std::unique_ptr<Reader> open(const Sound& s);
  // Up to `count` samples; fewer at the end of the data or on a read error.
  virtual int read(std::int16_t* into, int count) = 0;
  // Back to the first sample; false when the file will not.
  virtual bool rewind() = 0;
};

// A ring of samples read ahead: the feeding side (the feeder, or play() before the callback
// can see it) moves only `written_`, the callback only `taken_`, so neither waits for the
// other. Both count samples from the start and only grow; a slot is at count % kAhead.
class SdlAudio::Stream {
 public:
  Stream(std::unique_ptr<Reader> reader, std::size_t length, int loops)
      : reader_(std::move(reader)), length_(length), loops_(loops < 0 ? -1 : loops), ring_(kAhead) {}

  // The feeding side. Reads up to `most` samples into the room the ring has, on through the
  // sound's repeats (so that each begins on the sample after the last one's end); the number
  // of samples read.
  std::size_t fill(std::size_t most = kAhead) {
    if (over_.load(std::memory_order_relaxed)) return 0;
    if (stopped_.load(std::memory_order_acquire)) {
      finish();
      return 0;
    }
    const std::size_t written = written_.load(std::memory_order_relaxed);
    const std::size_t room = std::min(most, kAhead - (written - taken_.load(std::memory_order_acquire)));
    std::size_t put = 0;
    bool more = true;
    while (put < room) {
      const std::size_t slot = (written + put) % kAhead;
      const std::size_t want = std::min({room - put, kAhead - slot, length_ - at_});
      const auto got =
          static_cast<std::size_t>(std::max(reader_->read(&ring_[slot], static_cast<int>(want)), 0));
      put += got;
      at_ += got;
      // A file that gives less than it promised (cut short, unreadable) ends its sound there,
      // rather than buzz through a fragment of it for ever.
      if (got < want) {
        more = false;
        break;
      }
      if (at_ < length_) continue;
      if (loops_ == 0 || !reader_->rewind()) {
        more = false;
        break;
      }
      if (loops_ > 0) --loops_;
      at_ = 0;
    }
    written_.store(written + put, std::memory_order_release);
    if (!more) finish();
    return put;
  }
  // Nothing more will be read: its end, a broken file, or stop().
  bool done() const { return over_.load(std::memory_order_relaxed); }
  // stop(): the feeder lets go of it at its next pass.
  void stop() { stopped_.store(true, std::memory_order_release); }

  // The callback's side: adds up to `count` samples read ahead into `sum`; how many there were.
  int take(std::int32_t* sum, int count) {
    const std::size_t taken = taken_.load(std::memory_order_relaxed);
    const std::size_t n =
        std::min(written_.load(std::memory_order_acquire) - taken, static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < n; ++k) sum[k] += ring_[(taken + k) % kAhead];
    taken_.store(taken + n, std::memory_order_release);
    return static_cast<int>(n);
  }
  // Whether its last sample has been taken.
  bool ended() const {
    // The end is marked after the last samples were written: seen, they are seen too.
    return over_.load(std::memory_order_acquire) &&
           written_.load(std::memory_order_acquire) == taken_.load(std::memory_order_relaxed);
  }

 private:
  void finish() {
    reader_.reset();  // its file closed at once, not when the voice is next used
    over_.store(true, std::memory_order_release);
  }

  std::unique_ptr<Reader> reader_;  // the feeding side's, like the two below
  std::size_t length_;
  std::size_t at_ = 0;  // the sound's next sample to read
  int loops_;           // repeats still to read; -1 for ever
  std::vector<std::int16_t> ring_;
  std::atomic<std::size_t> written_{0}, taken_{0};
  std::atomic<bool> over_{false}, stopped_{false};
};

namespace {

using rt::File;
struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using Vorbis = std::unique_ptr<stb_vorbis, VorbisCloser>;

Vorbis openVorbis(const std::string& path) {
  int error = 0;
  return Vorbis(stb_vorbis_open_filename(path.c_str(), &error, nullptr));
}

// Samples of our own WAV format, straight from the file.
class PcmReader final : public SdlAudio::Reader {
 public:
  PcmReader(File f, long offset) : file_(std::move(f)), offset_(offset) {}
  int read(std::int16_t* into, int count) override {
    const std::size_t n = std::fread(into, 2, static_cast<std::size_t>(count), file_.get());
    if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
      for (std::size_t i = 0; i < n; ++i)
        into[i] = static_cast<std::int16_t>(SDL_Swap16(static_cast<Uint16>(into[i])));
    }
    return static_cast<int>(n);
  }
  bool rewind() override { return std::fseek(file_.get(), offset_, SEEK_SET) == 0; }

 private:
  File file_;
  long offset_;
};

// Ogg Vorbis decoded as it is read, mixed down to one channel.
class VorbisReader final : public SdlAudio::Reader {
 public:
  explicit VorbisReader(Vorbis v) : vorbis_(std::move(v)) {}
  int read(std::int16_t* into, int count) override {
    short* channels[1] = {into};
    return stb_vorbis_get_samples_short(vorbis_.get(), 1, channels, count);
  }
  bool rewind() override { return stb_vorbis_seek_start(vorbis_.get()) == 1; }

 private:
  Vorbis vorbis_;
};

// Sounds up to this long (a blast, a click) are held in memory; longer ones (a jingle, the
// music) are read from their files as they play.
constexpr std::size_t kStreamFrom = 3 * SdlAudio::kRate / 2;
// Samples per device callback: about 23 ms, short enough for an effect to sound at once, and
// long enough that the device's thread wakes only some 43 times a second.
constexpr int kCallbackSamples = 1024;
// How often the feeding thread reads ahead while sounds stream: when a quarter of their ring
// may have been played, so that the callback always has most of a ring (a quarter of a
// second) before it, however late the thread is woken.
// What play() reads ahead itself, so that a sound starts at the next callback whenever the
// feeder comes to it: a few callbacks' worth, quick to read.
constexpr std::size_t kLead = 4 * kCallbackSamples;
constexpr auto kFeedPeriod = std::chrono::milliseconds(SdlAudio::kAhead * 1000 / 4 / SdlAudio::kRate);

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Where the samples of a WAV file in our own format (PCM, 16-bit, mono, kRate) lie: their
// offset and count, or false for any other file.
bool ownFormat(std::FILE* f, long& offset, std::size_t& samples) {
  unsigned char riff[12];
  if (std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return false;
  bool format = false;
  for (;;) {
    unsigned char head[8];
    if (std::fread(head, 1, 8, f) != 8) return false;
    const std::uint32_t size = le32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || std::fread(fmt, 1, 16, f) != 16) return false;
      format =
          le16(fmt) == 1 && le16(fmt + 2) == 1 && le32(fmt + 4) == SdlAudio::kRate && le16(fmt + 14) == 16;
      if (!format) return false;
      if (std::fseek(f, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0) return false;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!format) return false;
      offset = std::ftell(f);
      samples = size / 2;
      return offset > 0;
    } else if (std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
      return false;
    }
  }
}

bool isOgg(std::FILE* f) {
  char magic[4];
  const bool ogg = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "OggS", 4) == 0;
  std::rewind(f);
  return ogg;
}

// Samples in any format SDL converts, as ours: mono, 16-bit, kRate.
bool convert(SdlAudio::Sound& sound, SDL_AudioFormat format, int channels, int rate, const Uint8* data,
             Uint32 bytes) {
  SDL_AudioCVT cvt;
  const int built =
      SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 1, SdlAudio::kRate);
  if (built < 0) return false;
  std::vector<Uint8> buffer(static_cast<std::size_t>(bytes) *
                            static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(buffer.data(), data, bytes);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(bytes);
  if (built > 0 && SDL_ConvertAudio(&cvt) != 0) return false;
  const std::size_t outBytes = built > 0 ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
  sound.samples.resize(outBytes / 2);
  std::memcpy(sound.samples.data(), buffer.data(), sound.samples.size() * 2);
  sound.length = sound.samples.size();
  return true;
}

// An Ogg Vorbis file: streamed when long and at our rate, else decoded whole and converted.
std::unique_ptr<SdlAudio::Sound> loadVorbis(const std::string& path, std::size_t streamFrom) {
  auto sound = std::make_unique<SdlAudio::Sound>();
  {
    Vorbis v = openVorbis(path);
    if (!v) return nullptr;
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    const std::size_t length = stb_vorbis_stream_length_in_samples(v.get());
    if (info.sample_rate == static_cast<unsigned>(SdlAudio::kRate) && length > streamFrom) {
      sound->path = path;
      sound->vorbis = true;
      sound->length = length;
      return sound;
    }
  }
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  const int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &decoded);
  std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
  if (frames < 0 || channels <= 0) return nullptr;
  const auto bytes =
      static_cast<Uint32>(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * 2);
  if (!convert(*sound, AUDIO_S16SYS, channels, rate, reinterpret_cast<const Uint8*>(decoded), bytes))
    return nullptr;
  return sound;
}

}  // namespace

std::unique_ptr<SdlAudio::Reader> SdlAudio::Reader::open(const Sound& s) {
  if (s.vorbis) {
    Vorbis v = openVorbis(s.path);
    return v ? std::make_unique<VorbisReader>(std::move(v)) : nullptr;
  }
  File f(std::fopen(s.path.c_str(), "rb"));
  if (!f || std::fseek(f.get(), s.dataOffset, SEEK_SET) != 0) return nullptr;
  return std::make_unique<PcmReader>(std::move(f), s.dataOffset);
}

SdlAudio::Lock::Lock(std::uint32_t device) : device_(device) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

SdlAudio::Lock::~Lock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

SdlAudio::SdlAudio(const rt::AssetLibrary& assets, Feeding feeding, Opening opening)
    : assets_(assets), feeding_(feeding) {
  if (opening == Opening::Now) start();
}

void SdlAudio::start() {
  if (state_ != State::Waiting) return;
  if (openDevice()) {
    state_ = State::Open;
    return;
  }
  state_ = State::Silent;
  dropAll();
  // Nothing will be opened again: SDL's watch for devices coming (a thread waking ten times a
  // second) goes with the subsystem.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

bool SdlAudio::openDevice() {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kCallbackSamples;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our format to whatever the hardware takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  if (feeding_ == Feeding::Thread) {
    try {
      // It feeds at once whatever streams were played before.
      feeder_ = std::thread([this] { feedLoop(); });
    } catch (const std::system_error&) {
      // Without its feeder the music would fall silent after its first moments: no sound at
      // all, as with no device.
      SDL_CloseAudioDevice(device_);
      device_ = 0;
      return false;
    }
  }
  bool paused = false;
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    paused = paused_;
  }
  // The device opens paused: it runs unless pauseAll() paused everything before.
  if (!paused) SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::dropAll() {
  // No device and no feeder ever ran: nothing else holds these.
  for (Voice& v : voices_) v = Voice{};
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    fed_.clear();
    toRead_.clear();
    readAhead_.clear();
    starts_.clear();
  }
  sounds_.clear();
  asked_.clear();
}

bool SdlAudio::devicePaused() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PAUSED;
}

SdlAudio::~SdlAudio() {
  // The device goes first: its thread reads the voices and sounds; then the feeder, which
  // writes into the streams.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (feeder_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(feedMutex_);
      quit_ = true;
    }
    feedWake_.notify_all();
    feeder_.join();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<SdlAudio::Sound> SdlAudio::load(const std::string& path, std::size_t streamFrom) {
  auto sound = std::make_unique<Sound>();
  if (File f{std::fopen(path.c_str(), "rb")}) {
    if (isOgg(f.get())) return loadVorbis(path, streamFrom);
    long offset = 0;
    std::size_t samples = 0;
    if (ownFormat(f.get(), offset, samples) && samples > streamFrom) {
      sound->path = path;
      sound->dataOffset = offset;
      sound->length = samples;
      return sound;
    }
  } else {
    return nullptr;
  }
  // Short, or in another format: read whole by SDL and converted to ours.
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (SDL_LoadWAV(path.c_str(), &spec, &data, &bytes) == nullptr) return nullptr;
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, &SDL_FreeWAV);
  // An empty data chunk is a sound of no length: it plays as silence.
  if (data == nullptr || bytes < 2) return sound;
  if (!convert(*sound, spec.format, spec.channels, spec.freq, data, bytes)) return nullptr;
  return sound;
}

const SdlAudio::Sound* SdlAudio::sound(const std::string& name) {
  takeRead();
  auto it = sounds_.find(name);
  if (it != sounds_.end()) return it->second.get();
  if (asked_.erase(name) > 0) {
    std::unique_lock<std::mutex> lock(feedMutex_);
    const auto queued =
        std::find_if(toRead_.begin(), toRead_.end(), [&](const auto& q) { return q.first == name; });
    if (queued != toRead_.end()) {
      toRead_.erase(queued);  // not begun: read here rather than wait for the feeder
    } else {
      read_.wait(lock, [&] { return reading_ != name; });
      lock.unlock();
      takeRead();
      it = sounds_.find(name);
      if (it != sounds_.end()) return it->second.get();
    }
  }
  it = sounds_.emplace(name, load(assets_.soundFile(name).string(), kStreamFrom)).first;
  ++readByCaller_;
  return it->second.get();
}

void SdlAudio::takeRead() {
  std::vector<std::pair<std::string, std::unique_ptr<Sound>>> read;
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    if (readAhead_.empty()) return;
    read.swap(readAhead_);
  }
  for (auto& [name, s] : read) {
    asked_.erase(name);
    sounds_.try_emplace(name, std::move(s));
  }
}

bool SdlAudio::readAsked(std::unique_lock<std::mutex>& lock) {
  if (toRead_.empty()) return false;
  auto [name, path] = std::move(toRead_.front());
  toRead_.pop_front();
  reading_ = name;
  lock.unlock();
  std::unique_ptr<Sound> s = load(path, kStreamFrom);
#if defined(__GLIBC__)
  // The decoder's buffers were freed into this thread's allocator arena, where nothing else
  // would reuse them: given back, not left resident beside the game's peak.
  if (feeding_ == Feeding::Thread) malloc_trim(0);
#endif
  lock.lock();
  for (Start& start : starts_) {
    if (start.read || start.name != name) continue;
    start.sound = s.get();
    start.read = true;
  }
  readAhead_.emplace_back(std::move(name), std::move(s));
  reading_.clear();
  read_.notify_all();
  return true;
}

void SdlAudio::prepare(const std::string& name) {
  if (state_ == State::Silent || sounds_.contains(name) || !asked_.insert(name).second) return;
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    toRead_.emplace_back(name, assets_.soundFile(name).string());
  }
  wakeFeeder();
}

bool SdlAudio::ready(const std::string& name) {
  takeRead();
  return sounds_.contains(name);
}

int SdlAudio::play(const std::string& name, int loops) {
  if (state_ == State::Silent) return -1;
  if (state_ == State::Open && feeding_ == Feeding::Thread) {
    takeRead();
    const auto it = sounds_.find(name);
    const Sound* known = it == sounds_.end() ? nullptr : it->second.get();
    if (it != sounds_.end() && (known == nullptr || known->length == 0)) return -1;
    if (known == nullptr || known->samples.empty()) return startOnFeeder(name, known, loops);
    return takeVoice(known, loops, nullptr);
  }
  const Sound* s = sound(name);
  if (s == nullptr || s->length == 0) return -1;
  std::shared_ptr<Stream> stream;
  if (s->samples.empty()) {
    std::unique_ptr<Reader> reader = Reader::open(*s);
    ++readByCaller_;
    if (!reader) return -1;
    stream = std::make_shared<Stream>(std::move(reader), s->length, loops);
    stream->fill(kLead);
  }
  const int playback = takeVoice(s, loops, stream);
  if (playback >= 0 && stream && !stream->done()) {
    {
      std::lock_guard<std::mutex> lock(feedMutex_);
      fed_.push_back(std::move(stream));
    }
    wakeFeeder();
  }
  return playback;
}

int SdlAudio::takeVoice(const Sound* s, int loops, std::shared_ptr<Stream> stream) {
  std::shared_ptr<Stream> replaced;  // the voice's last stream, let go once the device runs again
  Lock lock(device_);
  auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound == nullptr; });
  if (free == voices_.end()) return -1;
  nextPlayback_ = nextPlayback_ == std::numeric_limits<int>::max() ? 0 : nextPlayback_ + 1;
  free->sound = s;
  free->playback = nextPlayback_;
  free->at = 0;
  free->loops = loops < 0 ? -1 : loops;
  replaced = std::move(free->stream);
  free->stream = std::move(stream);
  return nextPlayback_;
}

int SdlAudio::startOnFeeder(const std::string& name, const Sound* known, int loops) {
  std::string path;
  if (known == nullptr) {
    path = assets_.soundFile(name).string();
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return -1;  // as a read would find it: nothing to play
  }
  const int playback = takeVoice(&waiting_, loops, nullptr);
  if (playback < 0) return -1;
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    Start start{playback, name, loops, known, known != nullptr};
    if (!start.read) {
      const auto done =
          std::find_if(readAhead_.begin(), readAhead_.end(), [&](const auto& r) { return r.first == name; });
      if (done != readAhead_.end()) {
        start.sound = done->second.get();
        start.read = true;
      } else if (reading_ != name) {
        // A sound to play now is read before those only likely to play.
        std::erase_if(toRead_, [&](const auto& q) { return q.first == name; });
        toRead_.emplace_front(name, std::move(path));
        asked_.insert(name);
      }
    }
    starts_.push_back(std::move(start));
  }
  wakeFeeder();
  return playback;
}

bool SdlAudio::beginStart(std::unique_lock<std::mutex>& lock) {
  const auto next = std::find_if(starts_.begin(), starts_.end(), [](const Start& s) { return s.read; });
  if (next == starts_.end()) return false;
  const Start start = std::move(*next);
  starts_.erase(next);
  lock.unlock();
  const Sound* s = start.sound;
  std::shared_ptr<Stream> stream;
  if (s != nullptr && s->length > 0 && s->samples.empty()) {
    if (std::unique_ptr<Reader> reader = Reader::open(*s)) {
      stream = std::make_shared<Stream>(std::move(reader), s->length, start.loops);
      stream->fill(kLead);
    }
  }
  const bool sounds = s != nullptr && s->length > 0 && (!s->samples.empty() || stream);
  bool begun = false;
  {
    Lock device(device_);
    // Stopped while it waited, the voice went back to the free ones, or to another sound.
    for (Voice& v : voices_) {
      if (v.sound != &waiting_ || v.playback != start.playback) continue;
      v.sound = sounds ? s : nullptr;
      v.stream = stream;
      begun = sounds;
    }
  }
  if (!begun || (stream && stream->done())) stream.reset();  // its file closed here, unlocked
  lock.lock();
  if (begun && stream) fed_.push_back(std::move(stream));
  return true;
}

void SdlAudio::stop(int playback) {
  if (state_ == State::Silent || playback < 0) return;
  std::shared_ptr<Stream> closing;  // let go once the device runs again
  {
    Lock lock(device_);
    for (Voice& v : voices_) {
      if (v.sound != nullptr && v.playback == playback) {
        v.sound = nullptr;
        closing = std::move(v.stream);
      }
    }
  }
  if (!closing) return;
  closing->stop();
  if (state_ == State::Open) {
    wakeFeeder();  // to close its file now
    return;
  }
  // No feeder yet to let go of it: its file closes here, as it goes.
  std::lock_guard<std::mutex> lock(feedMutex_);
  std::erase(fed_, closing);
}

bool SdlAudio::playing(int playback) const {
  if (state_ == State::Silent || playback < 0) return false;
  Lock lock(device_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.sound != nullptr && v.playback == playback; });
}

void SdlAudio::pauseAll(bool paused) {
  if (state_ == State::Silent) return;
  if (open()) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    paused_ = paused;
  }
  wakeFeeder();
}

void SdlAudio::feed() {
  if (feeding_ != Feeding::ByCaller) return;
  {
    std::unique_lock<std::mutex> lock(feedMutex_);
    readAsked(lock);  // one a call: each a few milliseconds of the caller's
  }
  feedStreams();
}

bool SdlAudio::feedStreams() {
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    pass_.assign(fed_.begin(), fed_.end());
  }
  bool took = false, over = false;
  for (const auto& s : pass_) {
    took = s->fill() > 0 || took;
    over = s->done() || over;
  }
  pass_.clear();
  if (over) {
    std::lock_guard<std::mutex> lock(feedMutex_);
    std::erase_if(fed_, [](const std::shared_ptr<Stream>& s) { return s->done(); });
  }
  return took;
}

void SdlAudio::feedLoop() {
  std::unique_lock<std::mutex> lock(feedMutex_);
  while (!quit_) {
    if (beginStart(lock) || readAsked(lock)) continue;
    if (fed_.empty()) {
      feedWake_.wait(lock);
      continue;
    }
    lock.unlock();
    const bool took = feedStreams();
    lock.lock();
    // Asked for while this fed the streams: the notice came when nothing was waiting for it.
    if (!toRead_.empty() ||
        std::any_of(starts_.begin(), starts_.end(), [](const Start& s) { return s.read; }))
      continue;
    // Paused, nothing is taken: once every stream is full there is nothing to do until the
    // device runs again (or a sound starts or stops).
    if (paused_ && !took)
      feedWake_.wait(lock);
    else
      feedWake_.wait_for(lock, kFeedPeriod);
  }
}

void SdlAudio::wakeFeeder() {
  if (feeding_ == Feeding::Thread) feedWake_.notify_one();
}

void SdlAudio::callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

void SdlAudio::limit(const std::int32_t* sum, std::int16_t* out, int n) {
  // The gain that keeps this block's loudest sample at the ceiling is taken from its first
  // sample on, so no sample passes; while blocks are quieter it rises again, a little each
  // sample.
  std::int32_t peak = 0;
  for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(sum[i]));
  const double allowed = peak > kCeiling ? static_cast<double>(kCeiling) / peak : 1.0;
  if (allowed >= 1.0 && gain_ >= 1.0) {  // nothing turned down, nor to recover: as they are
    for (int i = 0; i < n; ++i)
      out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], -kCeiling, kCeiling));
    return;
  }
  const double recover = 1.0 / (kRelease * kRate);
  for (int i = 0; i < n; ++i) {
    gain_ = gain_ > allowed ? allowed : std::min(allowed, gain_ + recover);
    const auto v = static_cast<std::int32_t>(std::lround(sum[i] * gain_));
    out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -kCeiling, kCeiling));
  }
}

void SdlAudio::mix(std::int16_t* out, int count) {
  mixed_.fetch_add(static_cast<std::uint64_t>(std::max(count, 0)), std::memory_order_relaxed);
  // Sums in 32 bits, then limits: several loud sounds at once are turned down, never wrapped.
  std::int32_t sum[kCallbackSamples];
  for (int done = 0; done < count;) {
    const int n = std::min(count - done, kCallbackSamples);
    std::fill_n(sum, n, 0);
    for (Voice& v : voices_) {
      if (v.sound == &waiting_) continue;  // its start is still being read
      if (v.sound != nullptr && v.stream) {
        // Only what was read ahead: a stream not fed in time is silent for the rest of the
        // block and goes on where it was at the next.
        const int got = v.stream->take(sum, n);
        if (v.stream->ended())
          v.sound = nullptr;
        else if (got < n)
          starved_.fetch_add(static_cast<std::uint64_t>(n - got), std::memory_order_relaxed);
        continue;
      }
      for (int i = 0; v.sound != nullptr && i < n;) {
        const Sound& s = *v.sound;
        const int got =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n - i), s.length - v.at));
        for (int k = 0; k < got; ++k) sum[i + k] += s.samples[v.at + static_cast<std::size_t>(k)];
        i += got;
        v.at += static_cast<std::size_t>(got);
        if (v.at < s.length) continue;
        if (v.loops == 0) {
          v.sound = nullptr;
          break;
        }
        if (v.loops > 0) --v.loops;
        v.at = 0;
      }
    }
    limit(sum, out + done, n);
    done += n;
  }
}

}  // namespace platform
