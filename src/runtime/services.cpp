/*
 * Carries out the runtime's smaller services: the event log, a restartable timer, sounds, files
 * and the storage permission. Sounds go to the audio backend and files to the storage backend,
 * while plays, stops, writes and permission requests are also recorded as JSON events in the
 * shared log. Timer completions and permission answers arrive later as callbacks, each tied to an
 * owner that must still be alive.
 */
#include "event_log.h"
#include "runtime.h"
#include "sound.h"
#include "timer.h"

namespace rt {

// With keeping off the event is dropped; otherwise "t" is stamped here, so callers need not supply
// a time.
void EventLog::add(nlohmann::json event) {
  if (!kept_) return;
  event["t"] = clock_;
  events_.push_back(std::move(event));
}

// Moves the events out in order and empties the log, so the next call returns only later ones. An
// empty log gives an empty array, not null.
nlohmann::json EventLog::take() {
  nlohmann::json list = nlohmann::json::array();
  for (auto& e : events_) list.push_back(std::move(e));
  events_.clear();
  return list;
}

std::string permissionWord(PermissionStatus s) {
  switch (s) {
    case PermissionStatus::Granted:
      return "granted";
    case PermissionStatus::Denied:
      return "denied";
    case PermissionStatus::Unknown:
      break;
  }
  return "unknown";
}

std::optional<PermissionStatus> parsePermission(std::string_view word) {
  if (word == "granted") return PermissionStatus::Granted;
  if (word == "denied") return PermissionStatus::Denied;
  if (word == "unknown") return PermissionStatus::Unknown;
  // Differs from Unknown, which is a valid word: the text is none of the three, compared
  // case-sensitively.
  return std::nullopt;
}

// ---- Timer

Timer::Timer(Runtime& runtime, Ms delay) : rt_(runtime), delay_(delay) {}
Timer::~Timer() = default;

void Timer::start() {
  // A new generation: a pending completion of an earlier start no longer counts.
  const std::uint64_t generation = ++generation_;
  running_ = true;
  rt_.after(token_, delay_, [this, generation] {
    if (generation != generation_) return;
    running_ = false;
    if (onComplete) {
      // Runs a copy, since the callback may replace onComplete or destroy the timer. With running_
      // already false, it may also call start() again.
      auto fn = onComplete;
      fn();
    }
  });
}

void Timer::stop() {
  // A call already scheduled still comes due, but finds a different generation and returns.
  ++generation_;
  running_ = false;
}

// ---- Sound

Sound::Sound(Runtime& runtime, std::string name) : rt_(&runtime), name_(std::move(name)) {
  runtime.assets().requireSound(name_);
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
  rt_ = nullptr;
}

// ---- Files

Files::Files(std::filesystem::path documents, EventLog& log, FileBackend& storage)
    : docs_(std::move(documents)), log_(log), storage_(storage) {}

std::filesystem::path Files::resolve(std::string_view rel) const {
  return docs_ / std::filesystem::path(rel);
}

bool Files::exists(std::string_view rel) const {
  return storage_.exists(resolve(rel));
}

std::optional<std::uintmax_t> Files::size(std::string_view rel) const {
  return storage_.size(resolve(rel));
}

std::optional<std::string> Files::read(std::string_view rel, std::size_t limit) const {
  return storage_.read(resolve(rel), limit);
}

bool Files::write(std::string_view rel, const std::string& text) {
  // A failed write leaves no event here, whereas writeDurably logs the failure with its reason.
  if (!storage_.write(resolve(rel), text)) return false;
  log_.add({{"kind", "file"}, {"action", "write"}, {"path", std::string(rel)}, {"content", text}});
  return true;
}

bool Files::writeDurably(std::string_view rel, const std::string& text, std::string* error) {
  std::string why;
  if (!storage_.writeDurably(resolve(rel), text, why)) {
    log_.add({{"kind", "file"}, {"action", "write-failed"}, {"path", std::string(rel)}, {"reason", why}});
    if (error) *error = why;
    return false;
  }
  log_.add({{"kind", "file"}, {"action", "write"}, {"path", std::string(rel)}, {"content", text}});
  return true;
}

// ---- Permission

void Permission::request(const std::filesystem::path&) {
  ++pending_;
  log_.add({{"kind", "permission"}, {"call", "request"}});
}

void Permission::onceAnswer(std::weak_ptr<const void> owner, std::function<void(PermissionStatus)> listener) {
  listeners_.emplace_back(std::move(owner), std::move(listener));
}

bool Permission::deliver(PermissionStatus answer) {
  // Each answer uses up one request: after two requests, two deliveries succeed and a third
  // returns false.
  if (pending_ == 0) return false;
  --pending_;
  status_ = answer;
  // Taken out before the calls, so a listener that registers again waits for the next answer
  // instead of changing the list being walked.
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& [owner, fn] : listeners)
    if (auto alive = owner.lock()) fn(answer);
  return true;
}

}  // namespace rt
