/*
 * Plays sounds through the runtime's audio backend and logs each start and stop; play() returns a
 * channel that carries what stop() later needs.
 */
#include "sound.h"

#include "event_log.h"
#include "runtime.h"

namespace rt {

Sound::Sound(Runtime& runtime, std::string name) : rt_(&runtime), name_(std::move(name)) {
  runtime.assets().requireSound(name_);
}

void Sound::prepare() const {
  rt_->audio().prepare(name_);
}

SoundChannel Sound::play(int loops) const {
  SoundChannel ch;
  ch.rt_ = rt_;
  ch.name_ = name_;
  ch.channel_ = rt_->audio().play(name_, loops);
  if (loops > 0)
    rt_->log().add({{"kind", "sound"}, {"name", name_}, {"action", "loop"}, {"loops", loops}});
  else
    rt_->log().add({{"kind", "sound"}, {"name", name_}, {"action", "play"}, {"loops", 0}});
  return ch;
}

void SoundChannel::stop() {
  if (!rt_) return;
  rt_->audio().stop(channel_);
  rt_->log().add({{"kind", "sound"}, {"name", name_}, {"action", "stop"}});
  // Null marks the channel as stopped, so another stop() neither reaches the backend nor logs
  // again.
  rt_ = nullptr;
}

}  // namespace rt
