#pragma once

// Sounds and their playbacks, played through the runtime's audio backend and logged.

#include <string>

namespace rt {

class Runtime;

// A playback of a sound; stopping an ended or silent playback does nothing.
class SoundChannel {
 public:
  SoundChannel() = default;
  void stop();
  bool active() const { return rt_ != nullptr; }

 private:
  friend class Sound;
  Runtime* rt_ = nullptr;
  std::string name_;
  int channel_ = -1;
};

// A sound asset (assets/sounds/NAME.ogg or NAME.wav).
class Sound {
 public:
  Sound(Runtime& runtime, std::string name);
  // Plays once plus `loops` repeats.
  SoundChannel play(int loops = 0) const;
  // It will likely play soon (AudioBackend::prepare): a blast's sound while its fuse burns.
  void prepare() const;
  const std::string& name() const { return name_; }

 private:
  Runtime* rt_;
  std::string name_;
};

}  // namespace rt
