#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "event_log.h"
#include "runtime.h"
#include "sound.h"
#include "timer.h"

namespace rt {

void EventLog::add(nlohmann::json event) {
  if (!kept_) return;
  event["t"] = clock_;
  events_.push_back(std::move(event));
}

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
      auto fn = onComplete;
      fn();
    }
  });
}

void Timer::stop() {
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

Files::Files(std::filesystem::path documents, EventLog& log) : docs_(std::move(documents)), log_(log) {}

std::filesystem::path Files::resolve(std::string_view rel) const {
  return docs_ / std::filesystem::path(rel);
}

bool Files::exists(std::string_view rel) const {
  std::error_code ec;
  return std::filesystem::exists(resolve(rel), ec);
}

std::optional<std::uintmax_t> Files::size(std::string_view rel) const {
  std::error_code ec;
  auto n = std::filesystem::file_size(resolve(rel), ec);
  if (ec) return std::nullopt;
  return n;
}

std::optional<std::string> Files::read(std::string_view rel, std::size_t limit) const {
  // Opened without blocking (a FIFO in the file's place must not stop the game) and checked
  // as a regular file on the descriptor itself, so that what is checked is what is read.
  const int fd = ::open(resolve(rel).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.emplace();
    char buf[4096];
    while (text->size() < limit) {
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - text->size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        text.reset();
        break;
      }
      if (n == 0) break;
      text->append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

namespace {
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool Files::write(std::string_view rel, const std::string& text) {
  auto p = resolve(rel);
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, text);
  ok = (::close(fd) == 0) && ok;
  if (ok) log_.add({{"kind", "file"}, {"action", "write"}, {"path", std::string(rel)}, {"content", text}});
  return ok;
}

bool Files::writeDurably(std::string_view rel, const std::string& text, std::string* error) {
  auto p = resolve(rel);
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  auto tmp = p;
  tmp += ".tmp";
  auto fail = [&](const char* step) {
    const std::string why = std::string(step) + ": " + std::strerror(errno);
    log_.add({{"kind", "file"}, {"action", "write-failed"}, {"path", std::string(rel)}, {"reason", why}});
    if (error) *error = why;
    return false;
  };
  // The staging file is always a new one of our own: whatever stands at its name (a file left
  // by a crash, or a link planted there) is removed first, and the open neither follows a link
  // nor takes over a file that appeared meanwhile. A folder at that name stays, and the write fails.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM)
    return fail("cannot remove the old staging file");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot create the staging file");
  bool ok = writeAll(fd, text);
  if (!ok) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = err;
    return fail("cannot write");
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("cannot flush to the disk");
  }
  if (::rename(tmp.c_str(), p.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("cannot replace the file");
  }
  // The rename itself must reach the disk before the write counts as done.
  int dfd = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  log_.add({{"kind", "file"}, {"action", "write"}, {"path", std::string(rel)}, {"content", text}});
  return true;
}

std::filesystem::path Files::desktopDocuments() {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  fs::path h = home && *home ? fs::path(home) : fs::path(".");
  auto usable = [](const std::string& v) { return !v.empty() && fs::path(v).is_absolute(); };
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && usable(d)) return d;
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  fs::path dirs = (cfg && *cfg ? fs::path(cfg) : h / ".config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = h.string() + v.substr(5);
    if (usable(v)) return v;
  }
  std::error_code ec;
  if (fs::is_directory(h / "Documents", ec)) return h / "Documents";
  return h;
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
  if (pending_ == 0) return false;
  --pending_;
  status_ = answer;
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& [owner, fn] : listeners)
    if (auto alive = owner.lock()) fn(answer);
  return true;
}

}  // namespace rt
