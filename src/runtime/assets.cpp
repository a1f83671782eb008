#include "assets.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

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

ChildDef parseChild(const nlohmann::json& j) {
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
    const nlohmann::json kids = j.value("children", nlohmann::json::array());
    for (const auto& k : kids) c.children.push_back(parseChild(k));
  } else {
    throw std::runtime_error("a child has none of image, clip, box, text, container");
  }
  c.name = j.value("name", c.name);
  c.x = j.value("x", 0.0);
  c.y = j.value("y", 0.0);
  c.w = j.value("w", 0.0);
  c.h = j.value("h", 0.0);
  c.scaleX = j.value("scaleX", 1.0);
  c.scaleY = j.value("scaleY", 1.0);
  c.alpha = j.value("alpha", 1.0);
  c.visible = j.value("visible", true);
  if (j.contains("frames")) {
    c.from = j.at("frames").at(0).get<int>();
    c.to = j.at("frames").at(1).get<int>();
  }
  if (c.kind == ChildDef::Kind::Box) {
    if (j.contains("fill")) c.fill = parseColor(j.at("fill").get<std::string>());
    c.tappable = j.value("tappable", false);
  }
  if (c.kind == ChildDef::Kind::Text) {
    c.format.font = j.value("font", std::string("Arial"));
    c.format.size = j.value("size", 12);
    c.format.bold = j.value("bold", false);
    c.format.center = j.value("center", false);
    c.format.color = parseColor(j.value("color", std::string("#000000")));
  }
  return c;
}

void checkImages(const AssetLibrary& lib, const std::string& cls, const std::vector<ChildDef>& kids) {
  for (const auto& c : kids) {
    if (c.kind == ChildDef::Kind::Image && !fs::exists(lib.artFile(c.ref)))
      throw std::runtime_error("missing art file " + lib.artFile(c.ref).string() + " (used by clip " + cls +
                               ")");
    if (c.kind == ChildDef::Kind::Clip && !lib.hasClip(c.ref))
      throw std::runtime_error("clip " + cls + " uses unknown clip class " + c.ref);
    checkImages(lib, cls, c.children);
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
  for (const auto& entry : fs::directory_iterator(root_ / "clips")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    nlohmann::json j;
    try {
      in >> j;
      ClipDef d;
      d.cls = j.value("class", entry.path().stem().string());
      d.frames = std::max(1, j.value("frames", 1));
      d.fps = j.value("fps", 30.0);
      if (d.fps <= 0) d.fps = 30;
      d.autoplay = j.value("autoplay", d.frames > 1);
      // Named locals: a temporary json would die before the loop over its items ends.
      const nlohmann::json labels = j.value("labels", nlohmann::json::object());
      const nlohmann::json stops = j.value("stops", nlohmann::json::array());
      const nlohmann::json kids = j.value("children", nlohmann::json::array());
      for (const auto& [k, v] : labels.items()) d.labels[k] = v.get<int>();
      for (const auto& s : stops) d.stops.insert(s.get<int>());
      for (const auto& c : kids) d.children.push_back(parseChild(c));
      clips_[d.cls] = std::move(d);
    } catch (const std::exception& e) {
      throw std::runtime_error("broken clip file " + entry.path().string() + ": " + e.what());
    }
  }
  for (const auto& [cls, d] : clips_) checkImages(*this, cls, d.children);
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
  if (fs::is_regular_file(ogg, ec)) return ogg;
  return root_ / "sounds" / (sound + ".wav");
}
fs::path AssetLibrary::fontFile(bool bold) const {
  return root_ / "fonts" / (bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf");
}

void AssetLibrary::requireSound(const std::string& sound) const {
  std::error_code ec;
  if (!fs::is_regular_file(soundFile(sound), ec))
    throw std::runtime_error("missing sound file " + (root_ / "sounds" / (sound + ".ogg")).string() + " or " +
                             (root_ / "sounds" / (sound + ".wav")).string());
}

}  // namespace rt
