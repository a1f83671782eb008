#pragma once

// The banner-advertising service. No ad network is reachable, so the banner is a house
// banner of the standard 320 x 50 size, drawn above everything at its position once loaded.
// Every call made on it is logged.

#include <memory>
#include <string>

#include "clock.h"
#include "geometry.h"

namespace rt {

class Runtime;
class Renderer;

class BannerService {
 public:
  enum class Size { Standard };
  enum class Position { TopCenter };
  BannerService(Runtime& runtime, bool supported);
  bool isSupported();
  void setLogging(bool on);
  void setProductionMode(bool on);
  void setUnitId(const std::string& unit);
  void createBanner(Size size, Position position, const std::string& id, const std::string& unit,
                    bool showWhenLoaded);
  void showAll();
  void hideAll();

  bool exists() const { return created_; }
  bool showing() const { return created_ && loaded_ && shown_; }
  Rect rect() const { return {240, 0, 320, 50}; }
  void draw(Renderer& renderer) const;
  static constexpr Ms kLoadTime = 500;

 private:
  Runtime& rt_;
  bool supported_;
  bool created_ = false, loaded_ = false, shown_ = false;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace rt
