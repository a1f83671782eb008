#include "assets.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "text_io.h"

#ifndef GRAVOK_SOURCE_ASSETS
#define GRAVOK_SOURCE_ASSETS ""
#endif

namespace rt {

namespace fs = std::filesystem;

namespace {

Color parseColor(const std::string& s) {
  Color c;
  if (s.size() == 7 && s[0] == '#') {
    auto v = std::strtoul(s.c_str() + 1, nullptr, 16);
    c.r = static_cast<std::uint8_t>(v >> 16);
    c.g = static_cast<std::uint8_t>(v >> 8);
    c.b = static_cast<std::uint8_t>(v);
  }
  return c;
}

// Containers within containers: far more than any screen needs, few enough that building
// a clip cannot run out of stack.
constexpr int kMaxNesting = 32;
// Positions, sizes, scales and alphas lie within this of zero: the design is 800 x 500.
constexpr double kMaxMagnitude = 1e6;
constexpr int kMaxFrames = 1 << 20;

// A number of a clip file, checked before it is converted: a JSON number may be anything,
// and a conversion out of range is undefined.
double real(const nlohmann::json& j, const char* key, double fallback, double lo = -kMaxMagnitude,
            double hi = kMaxMagnitude) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
  const double v = it->get<double>();
  if (!(v >= lo && v <= hi))
    throw std::runtime_error(std::string("\"") + key + "\" is out of range (" + it->dump() + ")");
  return v;
}

int whole(const nlohmann::json& v, const std::string& what, int lo, int hi) {
  const bool integral = v.is_number_integer() || (v.is_number_float() && std::isfinite(v.get<double>()) &&
                                                  std::floor(v.get<double>()) == v.get<double>());
  if (!integral) throw std::runtime_error("\"" + what + "\" is not a whole number (" + v.dump() + ")");
  // Compared as doubles: exact for every int, and safe for any value the file holds.
  const double d = v.is_number_unsigned()  ? static_cast<double>(v.get<std::uint64_t>())
                   : v.is_number_integer() ? static_cast<double>(v.get<std::int64_t>())
                                           : v.get<double>();
  if (d < lo || d > hi) throw std::runtime_error("\"" + what + "\" is out of range (" + v.dump() + ")");
  return static_cast<int>(d);
}

int whole(const nlohmann::json& j, const char* key, int fallback, int lo, int hi) {
  auto it = j.find(key);
  return it == j.end() ? fallback : whole(*it, key, lo, hi);
}

const nlohmann::json* list(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  if (!it->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
  return &*it;
}

ChildDef parseChild(const nlohmann::json& j, int depth) {
  if (!j.is_object()) throw std::runtime_error("a child is not an object");
  ChildDef c;
  if (j.contains("image")) {
    c.kind = ChildDef::Kind::Image;
    c.ref = j.at("image").get<std::string>();
  } else if (j.contains("clip")) {
    c.kind = ChildDef::Kind::Clip;
    c.ref = j.at("clip").get<std::string>();
  } else if (j.contains("box")) {
    c.kind = ChildDef::Kind::Box;
    c.name = j.at("box").get<std::string>();
  } else if (j.contains("text")) {
    c.kind = ChildDef::Kind::Text;
    c.ref = j.at("text").get<std::string>();
  } else if (j.contains("container")) {
    c.kind = ChildDef::Kind::Container;
    c.name = j.at("container").get<std::string>();
    if (const nlohmann::json* kids = list(j, "children")) {
      if (depth >= kMaxNesting && !kids->empty())
        throw std::runtime_error("containers nested deeper than " + std::to_string(kMaxNesting));
      // Read in place: a copy of a deep tree would itself recurse as deep.
      for (const auto& k : *kids) c.children.push_back(parseChild(k, depth + 1));
    }
  } else {
    throw std::runtime_error("a child has none of image, clip, box, text, container");
  }
  c.name = j.value("name", c.name);
  c.x = real(j, "x", 0.0);
  c.y = real(j, "y", 0.0);
  c.w = real(j, "w", 0.0);
  c.h = real(j, "h", 0.0);
  c.scaleX = real(j, "scaleX", 1.0);
  c.scaleY = real(j, "scaleY", 1.0);
  c.alpha = real(j, "alpha", 1.0);
  c.visible = j.value("visible", true);
  if (const nlohmann::json* frames = list(j, "frames")) {
    c.from = whole(frames->at(0), "frames", -kMaxFrames, kMaxFrames);
    c.to = whole(frames->at(1), "frames", -kMaxFrames, 1 << 30);
  }
  if (c.kind == ChildDef::Kind::Box) {
    if (j.contains("fill")) c.fill = parseColor(j.at("fill").get<std::string>());
    c.tappable = j.value("tappable", false);
  }
  if (c.kind == ChildDef::Kind::Text) {
    c.format.font = j.value("font", std::string("Arial"));
    c.format.size = whole(j, "size", 12, 1, 1000);
    c.format.bold = j.value("bold", false);
    c.format.center = j.value("center", false);
    c.format.color = parseColor(j.value("color", std::string("#000000")));
  }
  return c;
}

// A file the game will read later: it must be there, be a regular file and open for reading
// now, so that a fault is found at start-up with the file named, not in the middle of a game.
void requireReadable(const fs::path& file, const std::string& what, const std::string& usedBy = "") {
  auto named = [&] { return what + " " + file.string() + usedBy; };
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (!fs::exists(st)) throw std::runtime_error("missing " + named());
  if (!fs::is_regular_file(st)) throw std::runtime_error(named() + " is not a regular file");
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(named() + " cannot be read: " + std::strerror(errno));
  ::close(fd);
}

// Each art file is looked at once, for the first clip that uses it (the clips use a few dozen
// files some hundreds of times, and the start waits for every look).
void checkImages(const AssetLibrary& lib, const std::string& cls, const std::vector<ChildDef>& kids,
                 std::set<std::string, std::less<>>& seen) {
  for (const auto& c : kids) {
    if (c.kind == ChildDef::Kind::Image && seen.insert(c.ref).second)
      requireReadable(lib.artFile(c.ref), "art file", " (used by clip " + cls + ")");
    if (c.kind == ChildDef::Kind::Clip && !lib.hasClip(c.ref))
      throw std::runtime_error("clip " + cls + " uses unknown clip class " + c.ref);
    checkImages(lib, cls, c.children, seen);
  }
}

void clipsUsed(const std::vector<ChildDef>& kids, std::vector<std::string>& out) {
  for (const auto& c : kids) {
    if (c.kind == ChildDef::Kind::Clip) out.push_back(c.ref);
    clipsUsed(c.children, out);
  }
}

}  // namespace

fs::path AssetLibrary::locate(const fs::path& executable) {
  auto ok = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "clips", ec);
  };
  if (const char* env = std::getenv("GRAVOK_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::weakly_canonical(executable, ec);
  fs::path dir = exe.parent_path();
  for (const fs::path& p : {dir / "assets", dir / ".." / "share" / "gravok" / "assets"})
    if (ok(p)) return p;
  return GRAVOK_SOURCE_ASSETS;
}

AssetLibrary::AssetLibrary(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  if (!fs::is_directory(root_ / "clips", ec))
    throw std::runtime_error("asset folder not found: " + (root_ / "clips").string());
  std::map<std::string, fs::path> files;  // the file of each class, for messages
  for (const auto& entry : fs::directory_iterator(root_ / "clips")) {
    if (entry.path().extension() != ".json") continue;
    try {
      requireReadable(entry.path(), "clip file");
      const std::optional<std::string> text = readTextFile(entry.path());
      if (!text) throw std::runtime_error("cannot be read");
      const nlohmann::json j = nlohmann::json::parse(*text);
      if (!j.is_object()) throw std::runtime_error("not a JSON object");
      ClipDef d;
      d.cls = j.value("class", entry.path().stem().string());
      d.frames = std::max(1, whole(j, "frames", 1, 0, kMaxFrames));
      d.fps = real(j, "fps", 30.0, -1e3, 1e3);
      if (d.fps <= 0) d.fps = 30;
      // Slower than a frame a minute would overflow the time of the next step.
      if (d.fps < 1.0 / 60) throw std::runtime_error("\"fps\" is out of range (" + j.at("fps").dump() + ")");
      d.autoplay = j.value("autoplay", d.frames > 1);
      if (auto it = j.find("labels"); it != j.end())
        for (const auto& [k, v] : it->items()) d.labels[k] = whole(v, "labels", -kMaxFrames, kMaxFrames);
      if (const nlohmann::json* stops = list(j, "stops"))
        for (const auto& v : *stops) d.stops.insert(whole(v, "stops", -kMaxFrames, kMaxFrames));
      if (const nlohmann::json* kids = list(j, "children"))
        for (const auto& c : *kids) d.children.push_back(parseChild(c, 1));
      files[d.cls] = entry.path();
      clips_[d.cls] = std::move(d);
    } catch (const std::exception& e) {
      throw std::runtime_error("broken clip file " + entry.path().string() + ": " + e.what());
    }
  }
  std::set<std::string, std::less<>> seen;
  for (const auto& [cls, d] : clips_) checkImages(*this, cls, d.children, seen);
  // A clip builds the clips it contains when it is made: one that contains itself, through
  // any number of others, would never finish being made.
  enum class Mark { Unseen, Open, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& cls) {
    Mark& m = marks[cls];
    if (m == Mark::Done) return;
    if (m == Mark::Open) {
      std::string chain;
      for (auto it = std::find(path.begin(), path.end(), cls); it != path.end(); ++it) chain += *it + " > ";
      throw std::runtime_error("broken clip file " + files[cls].string() + ": clip " + cls +
                               " contains itself (" + chain + cls + ")");
    }
    m = Mark::Open;
    path.push_back(cls);
    std::vector<std::string> used;
    clipsUsed(clips_.at(cls).children, used);
    for (const auto& u : used) visit(u);
    path.pop_back();
    marks[cls] = Mark::Done;
  };
  for (const auto& [cls, d] : clips_) visit(cls);
  // A font that is missing gives way to the system's; one that is there must be readable.
  for (bool bold : {false, true})
    if (fs::exists(fs::symlink_status(fontFile(bold), ec))) requireReadable(fontFile(bold), "font file");
}

const ClipDef& AssetLibrary::clip(const std::string& cls) const {
  auto it = clips_.find(cls);
  if (it == clips_.end())
    throw std::runtime_error("missing clip file " + (root_ / "clips" / (cls + ".json")).string());
  return it->second;
}

fs::path AssetLibrary::artFile(const std::string& image) const {
  return root_ / "art" / (image + ".svg");
}
fs::path AssetLibrary::soundFile(const std::string& sound) const {
  // Long sounds are Ogg Vorbis, short ones WAV (tools/sfxgen chooses by length).
  fs::path ogg = root_ / "sounds" / (sound + ".ogg");
  std::error_code ec;
  // Whatever stands at the Ogg name is the sound's file, so that a folder there is told as such.
  if (fs::exists(ogg, ec)) return ogg;
  return root_ / "sounds" / (sound + ".wav");
}
fs::path AssetLibrary::fontFile(bool bold) const {
  return root_ / "fonts" / (bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf");
}

void AssetLibrary::requireSound(const std::string& sound) const {
  const fs::path file = soundFile(sound);
  std::error_code ec;
  if (!fs::exists(file, ec))
    throw std::runtime_error("missing sound file " + (root_ / "sounds" / (sound + ".ogg")).string() + " or " +
                             (root_ / "sounds" / (sound + ".wav")).string());
  requireReadable(file, "sound file");
}

}  // namespace rt
