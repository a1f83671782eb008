#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend.h"

namespace rt {

// One child of a clip's timeline, as described in assets/clips/CLASS.json.
struct ChildDef {
  enum class Kind { Image, Clip, Box, Text, Container };
  Kind kind = Kind::Image;
  std::string ref;   // image name, clip class, or text
  std::string name;  // instance name ("" for none)
  double x = 0, y = 0, w = 0, h = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  int from = 1, to = 1 << 30;      // frames on which it is present
  TextFormat format;               // text children
  std::optional<Color> fill;       // a box filled with a colour
  bool tappable = false;           // a box that takes taps
  std::vector<ChildDef> children;  // container children
};

struct ClipDef {
  std::string cls;
  int frames = 1;
  double fps = 30;
  bool autoplay = false;
  std::map<std::string, int> labels;
  std::set<int> stops;
  std::vector<ChildDef> children;
};

// Loads and checks the clip files, art and sounds once at start-up.
class AssetLibrary {
 public:
  // Finds the asset folder: $GRAVOK_ASSETS, then beside the executable (assets/,
  // ../share/gravok/assets), then the source tree the program was built from.
  static std::filesystem::path locate(const std::filesystem::path& executable);

  // Reads every clip file and checks it (numbers in range, no clip that contains itself,
  // containers nested at most a few dozen deep), and that each art file and font it needs is a
  // readable regular file. Throws std::runtime_error naming the first missing or broken file.
  explicit AssetLibrary(std::filesystem::path root);

  const ClipDef& clip(const std::string& cls) const;  // throws for an unknown class
  bool hasClip(const std::string& cls) const { return clips_.count(cls) != 0; }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path artFile(const std::string& image) const;
  std::filesystem::path soundFile(const std::string& sound) const;
  std::filesystem::path fontFile(bool bold) const;
  // Throws when a sound named by game code is not a readable regular file.
  void requireSound(const std::string& sound) const;

 private:
  std::filesystem::path root_;
  std::map<std::string, ClipDef> clips_;
};

}  // namespace rt
