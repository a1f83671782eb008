#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime.h"

namespace rt {

void EventLog::add(nlohmann::json event) {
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

std::optional<std::string> Files::read(std::string_view rel) const {
  std::error_code ec;
  auto p = resolve(rel);
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

namespace {
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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

bool Files::writeDurably(std::string_view rel, const std::string& text) {
  auto p = resolve(rel);
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  auto tmp = p;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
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

// ---- Banner

BannerService::BannerService(Runtime& runtime, bool supported) : rt_(runtime), supported_(supported) {}

void BannerService::call(nlohmann::json event) {
  event["kind"] = "banner";
  rt_.log().add(std::move(event));
}

bool BannerService::isSupported() {
  call({{"call", "isSupported"}, {"result", supported_}});
  return supported_;
}

void BannerService::setLogging(bool on) {
  call({{"call", "setLogging"}, {"on", on}});
}
void BannerService::setProductionMode(bool on) {
  call({{"call", "setProductionMode"}, {"on", on}});
}
void BannerService::setUnitId(const std::string& unit) {
  call({{"call", "setUnitId"}, {"unit", unit}});
}

void BannerService::createBanner(Size, Position, const std::string& id, const std::string& unit,
                                 bool showWhenLoaded) {
  call({{"call", "create"}, {"id", id}, {"unit", unit}, {"size", "standard"}, {"position", "top-center"}});
  if (!supported_ || created_) return;
  created_ = true;
  shown_ = showWhenLoaded;
  rt_.after(token_, kLoadTime, [this] { loaded_ = true; });
}

void BannerService::showAll() {
  call({{"call", "show"}});
  if (!supported_) return;
  shown_ = true;
}

void BannerService::hideAll() {
  call({{"call", "hide"}});
  if (!supported_) return;
  shown_ = false;
}

void BannerService::draw(Renderer& renderer) const {
  if (showing()) renderer.drawImage("houseBanner", rect(), 1.0);
}

}  // namespace rt
