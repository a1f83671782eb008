#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt {

// Axis-aligned rectangle in design coordinates (pixels, y down).
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;

  double right() const { return x + w; }
  double bottom() const { return y + h; }
  bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  // All of `inner` lies within this one (edges included).
  bool contains(const Rect& inner) const {
    return inner.x >= x && inner.y >= y && inner.right() <= right() && inner.bottom() <= bottom();
  }
  // Touching edges do not overlap: two cells side by side never "touch".
  bool overlaps(const Rect& o) const {
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  Rect united(const Rect& o) const {
    double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// 2D transform without rotation: screen = (local * scale) + offset.
struct Transform {
  double tx = 0, ty = 0, sx = 1, sy = 1;
  Transform then(double x, double y, double scaleX, double scaleY) const {
    return {tx + x * sx, ty + y * sy, sx * scaleX, sy * scaleY};
  }
  Rect apply(const Rect& r) const {
    double x0 = tx + r.x * sx, y0 = ty + r.y * sy;
    double x1 = tx + r.right() * sx, y1 = ty + r.bottom() * sy;
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
  }
};

}  // namespace rt
