#include "platform/sdl/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_ptrs.h"

namespace platform {

namespace {

// Sounds up to this long (a blast, a click) are held in memory; longer ones (a jingle, the
// music) are read from their files as they play.
constexpr std::size_t kStreamFrom = 3 * SdlAudio::kRate / 2;
// Samples per device callback: about 23 ms, short enough for an effect to sound at once.
constexpr int kCallbackSamples = 512;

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

}  // namespace

SdlAudio::Lock::Lock(std::uint32_t device) : device_(device) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

SdlAudio::Lock::~Lock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

SdlAudio::SdlAudio(const rt::AssetLibrary& assets) : assets_(assets) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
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
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // The device goes first: its thread reads the voices and sounds.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<SdlAudio::Sound> SdlAudio::load(const std::string& path, std::size_t streamFrom) {
  auto sound = std::make_unique<Sound>();
  if (std::unique_ptr<std::FILE, FileCloser> f{std::fopen(path.c_str(), "rb")}) {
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
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, kRate);
  if (built < 0) return nullptr;
  std::vector<Uint8> buffer(static_cast<std::size_t>(bytes) *
                            static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(buffer.data(), data, bytes);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(bytes);
  if (built > 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  const std::size_t outBytes = built > 0 ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
  sound->samples.resize(outBytes / 2);
  if (!sound->samples.empty()) std::memcpy(sound->samples.data(), buffer.data(), sound->samples.size() * 2);
  sound->length = sound->samples.size();
  return sound;
}

const SdlAudio::Sound* SdlAudio::sound(const std::string& name) {
  auto it = sounds_.find(name);
  if (it == sounds_.end())
    it = sounds_.emplace(name, load(assets_.soundFile(name).string(), kStreamFrom)).first;
  return it->second.get();
}

int SdlAudio::play(const std::string& name, int loops) {
  if (!open()) return -1;
  const Sound* s = sound(name);
  if (s == nullptr || s->length == 0) return -1;
  std::unique_ptr<std::FILE, FileCloser> file;
  if (s->samples.empty()) {
    file.reset(std::fopen(s->path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), s->dataOffset, SEEK_SET) != 0) return -1;
  }
  Lock lock(device_);
  auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound == nullptr; });
  if (free == voices_.end()) return -1;
  nextPlayback_ = nextPlayback_ == std::numeric_limits<int>::max() ? 0 : nextPlayback_ + 1;
  free->sound = s;
  free->playback = nextPlayback_;
  free->at = 0;
  free->loops = loops < 0 ? -1 : loops;
  free->file = std::move(file);
  return nextPlayback_;
}

void SdlAudio::stop(int playback) {
  if (!open() || playback < 0) return;
  std::unique_ptr<std::FILE, FileCloser> closing;  // closed once the device runs again
  Lock lock(device_);
  for (Voice& v : voices_) {
    if (v.sound != nullptr && v.playback == playback) {
      v.sound = nullptr;
      closing = std::move(v.file);
    }
  }
}

bool SdlAudio::playing(int playback) const {
  if (!open() || playback < 0) return false;
  Lock lock(device_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.sound != nullptr && v.playback == playback; });
}

void SdlAudio::pauseAll(bool paused) {
  if (open()) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

int SdlAudio::readStream(Voice& v, std::int16_t* into, int count) {
  const std::size_t n = std::fread(into, 2, static_cast<std::size_t>(count), v.file.get());
  if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
    for (std::size_t i = 0; i < n; ++i)
      into[i] = static_cast<std::int16_t>(SDL_Swap16(static_cast<Uint16>(into[i])));
  }
  return static_cast<int>(n);
}

void SdlAudio::limit(const std::int32_t* sum, std::int16_t* out, int n) {
  // The gain that keeps this block's loudest sample at the ceiling is taken from its first
  // sample on, so no sample passes; while blocks are quieter it rises again, a little each
  // sample.
  std::int32_t peak = 0;
  for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(sum[i]));
  const double allowed = peak > kCeiling ? static_cast<double>(kCeiling) / peak : 1.0;
  const double recover = 1.0 / (kRelease * kRate);
  for (int i = 0; i < n; ++i) {
    gain_ = gain_ > allowed ? allowed : std::min(allowed, gain_ + recover);
    const auto v = static_cast<std::int32_t>(std::lround(sum[i] * gain_));
    out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -kCeiling, kCeiling));
  }
}

void SdlAudio::mix(std::int16_t* out, int count) {
  // Sums in 32 bits, then limits: several loud sounds at once are turned down, never wrapped.
  std::int32_t sum[kCallbackSamples];
  std::int16_t read[kCallbackSamples];
  for (int done = 0; done < count;) {
    const int n = std::min(count - done, kCallbackSamples);
    std::fill_n(sum, n, 0);
    for (Voice& v : voices_) {
      for (int i = 0; v.sound != nullptr && i < n;) {
        const Sound& s = *v.sound;
        const int want =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n - i), s.length - v.at));
        int got = 0;
        if (s.samples.empty()) {
          got = readStream(v, read, want);
          for (int k = 0; k < got; ++k) sum[i + k] += read[k];
        } else {
          got = want;
          for (int k = 0; k < got; ++k) sum[i + k] += s.samples[v.at + static_cast<std::size_t>(k)];
        }
        i += got;
        v.at += static_cast<std::size_t>(got);
        // A file that gives less than it promised (cut short, unreadable) ends its sound
        // there, rather than buzz through a fragment of it for ever.
        const bool broken = got < want;
        if (!broken && v.at < s.length) continue;
        const bool again = !broken && v.loops != 0 &&
                           (!s.samples.empty() || std::fseek(v.file.get(), s.dataOffset, SEEK_SET) == 0);
        if (!again) {
          v.sound = nullptr;  // its file stays open until the voice is reused or the mixer goes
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
