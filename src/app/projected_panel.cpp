#include "app/projected_panel.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

// Whether a pose leaves the picture unturned in the stage's own plane.
bool flat(const Pose& pose) {
  return pose.rotationX == 0 && pose.rotationY == 0 && pose.rotationZ == 0 && pose.offsetZ == 0;
}

}  // namespace

const Vec3 ProjectedPanel::kPivot{128.05, 320.2, -17.55};

ProjectedPanel::ProjectedPanel(rt::Runtime& runtime, std::string img, rt::Rect r,
                               std::weak_ptr<rt::Clip> timeline)
    : DisplayObject(runtime), image(std::move(img)), rect(r), timeline_(std::move(timeline)) {
  mouseEnabled = false;
}

Pose ProjectedPanel::firstPose() {
  Pose p;
  p.rotationX = -71;
  p.rotationY = 15.754;
  p.rotationZ = 1.92108;
  p.offsetY = 0;
  return p;
}

Pose ProjectedPanel::lastPose() {
  Pose p;
  p.offsetY = 1;
  return p;
}

Pose ProjectedPanel::poseAtFrame(int frame) {
  // The poses are evenly spaced in every property, so moving linearly from the first to the
  // last passes through each of them on the way.
  double s = std::clamp(static_cast<double>(frame - kFirstFrame) / (kLastFrame - kFirstFrame), 0.0, 1.0);
  Pose a = firstPose(), b = lastPose();
  auto mix = [s](double from, double to) { return from + (to - from) * s; };
  Pose p;
  p.rotationX = mix(a.rotationX, b.rotationX);
  p.rotationY = mix(a.rotationY, b.rotationY);
  p.rotationZ = mix(a.rotationZ, b.rotationZ);
  p.offsetX = mix(a.offsetX, b.offsetX);
  p.offsetY = mix(a.offsetY, b.offsetY);
  p.offsetZ = mix(a.offsetZ, b.offsetZ);
  return p;
}

Pose ProjectedPanel::currentPose() const {
  auto clip = timeline_.lock();
  return poseAtFrame(clip ? clip->currentFrame() : kLastFrame);
}

std::array<std::array<double, 2>, 4> ProjectedPanel::corners(const Pose& pose, double ox, double oy) const {
  const std::array<std::array<double, 2>, 4> local{
      {{rect.x, rect.y}, {rect.right(), rect.y}, {rect.right(), rect.bottom()}, {rect.x, rect.bottom()}}};
  std::array<std::array<double, 2>, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    Vec3 p = posed({local[i][0], local[i][1], 0}, kPivot, pose);
    out[i] = perspective.project({ox + p.x, oy + p.y, p.z});
  }
  return out;
}

rt::Rect ProjectedPanel::contentRect() const {
  // Straight edges stay straight under a perspective, so the corners bound the picture.
  rt::Transform t = globalTransform();
  auto c = corners(currentPose(), t.tx, t.ty);
  double l = c[0][0], r = l, top = c[0][1], b = top;
  for (const auto& p : c) {
    l = std::min(l, p[0]);
    r = std::max(r, p[0]);
    top = std::min(top, p[1]);
    b = std::max(b, p[1]);
  }
  return {l - t.tx, top - t.ty, r - l, b - top};
}

void ProjectedPanel::draw(rt::Renderer& renderer, const rt::Transform& t, double alpha) const {
  const Pose pose = currentPose();
  if (flat(pose)) {
    // In the stage's own plane the picture is an ordinary one, drawn as a Bitmap there would be.
    // As a mesh its cells are upright rectangles, which SDL's software renderer copies one by
    // one, each rounded to whole pixels on its own: a pixel line is left between some of them.
    renderer.drawImage(
        image, t.then(rect.x + pose.offsetX, rect.y + pose.offsetY, 1, 1).apply({0, 0, rect.w, rect.h}),
        alpha);
    return;
  }
  const int n = std::max(1, grid);
  std::vector<rt::MeshVertex> vertices;
  vertices.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
  for (int row = 0; row <= n; ++row) {
    for (int col = 0; col <= n; ++col) {
      double u = static_cast<double>(col) / n, v = static_cast<double>(row) / n;
      Vec3 p = posed({rect.x + u * rect.w, rect.y + v * rect.h, 0}, kPivot, pose);
      // A pose that would bring the picture behind the viewer is not drawn at all.
      if (!perspective.inFront(p.z)) return;
      auto s = perspective.project({t.tx + p.x * t.sx, t.ty + p.y * t.sy, p.z});
      vertices.push_back(
          {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(u), static_cast<float>(v)});
    }
  }
  std::vector<int> indices;
  indices.reserve(static_cast<std::size_t>(n * n * 6));
  for (int row = 0; row < n; ++row) {
    for (int col = 0; col < n; ++col) {
      int a = row * (n + 1) + col, b = a + 1, c = a + (n + 1), d = c + 1;
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
  }
  renderer.drawMesh(image, rect.w, rect.h, vertices, indices, alpha);
}

}  // namespace game
