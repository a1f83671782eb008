#pragma once

// A small 3D helper for the title's swing-in: a pose of a flat picture (rotations about its
// pivot and an offset) and the root's perspective projection onto the stage.
//
// Axes as on the stage: x to the right, y down, z away from the viewer. A point is turned
// about x, then about y, then about z (each angle in degrees, positive angles turning y
// towards z, z towards x and x towards y), around the pivot, then offset.

#include <array>
#include <cmath>
#include <numbers>

namespace game {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

struct Pose {
  double rotationX = 0, rotationY = 0, rotationZ = 0;  // degrees
  double offsetX = 0, offsetY = 0, offsetZ = 0;
};

// Where `p` (in the picture's own coordinates) stands in 3D once the picture takes `pose`,
// turning about `pivot`.
inline Vec3 posed(const Vec3& p, const Vec3& pivot, const Pose& pose) {
  constexpr double kRad = std::numbers::pi / 180;
  double x = p.x - pivot.x, y = p.y - pivot.y, z = p.z - pivot.z;
  double c = std::cos(pose.rotationX * kRad), s = std::sin(pose.rotationX * kRad);
  double y1 = y * c - z * s, z1 = y * s + z * c;
  c = std::cos(pose.rotationY * kRad);
  s = std::sin(pose.rotationY * kRad);
  double x2 = x * c + z1 * s, z2 = -x * s + z1 * c;
  c = std::cos(pose.rotationZ * kRad);
  s = std::sin(pose.rotationZ * kRad);
  double x3 = x2 * c - y1 * s, y3 = x2 * s + y1 * c;
  return {pivot.x + x3 + pose.offsetX, pivot.y + y3 + pose.offsetY, pivot.z + z2 + pose.offsetZ};
}

// The perspective through which the root shows 3D content: a viewer in front of the
// projection centre at the focal length that makes the stage width span the field of view.
struct Perspective {
  double fieldOfView = 81.890583;  // degrees
  double centerX = 240, centerY = 400;
  double stageWidth = 800;

  double focalLength() const { return (stageWidth / 2) / std::tan(fieldOfView * std::numbers::pi / 360); }
  // Whether a point at depth z lies in front of the viewer (and so can be drawn).
  bool inFront(double z) const { return focalLength() + z > 1e-6; }
  // Stage position of a 3D point; the plane z = 0 is shown unchanged.
  std::array<double, 2> project(const Vec3& p) const {
    double f = focalLength();
    double k = f / (f + p.z);
    return {centerX + (p.x - centerX) * k, centerY + (p.y - centerY) * k};
  }
};

}  // namespace game
