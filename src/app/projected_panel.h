#pragma once

// The title's inner panel picture, drawn through the root's perspective in the pose that the
// title's timeline frame gives it: a swing-in from frame 40 to 60 (a mesh of the turned
// picture), flat from then on (the picture itself, one design pixel lower).

#include <array>
#include <memory>
#include <string>

#include "app/projection.h"
#include "runtime/display.h"

namespace game {

class ProjectedPanel : public rt::DisplayObject {
 public:
  // `image` fills the rectangle (x, y, w, h) of the panel's own coordinates; `timeline` is the
  // clip whose current frame picks the pose.
  ProjectedPanel(rt::Runtime& runtime, std::string image, rt::Rect rect, std::weak_ptr<rt::Clip> timeline);

  std::string className() const override { return "ProjectedPanel"; }
  bool hasContent() const override { return true; }
  rt::Rect contentRect() const override;
  bool hitsContent(double, double) const override { return false; }
  void draw(rt::Renderer& renderer, const rt::Transform& t, double alpha) const override;

  // The swing-in's timing and poses.
  static constexpr int kFirstFrame = 40;
  static constexpr int kLastFrame = 60;
  static constexpr int kPoseCount = 8;
  static const Vec3 kPivot;
  static Pose firstPose();
  static Pose lastPose();
  // The pose at a timeline frame: the first pose up to frame 40, then moving evenly through
  // the eight poses (pose i at frame 40 + 20 i / 7), the last from frame 60 on.
  static Pose poseAtFrame(int frame);

  // The four corners of the picture on the stage (top-left, top-right, bottom-right,
  // bottom-left) in a pose, for a picture whose panel stands at stage position (ox, oy).
  std::array<std::array<double, 2>, 4> corners(const Pose& pose, double ox, double oy) const;

  std::string image;
  rt::Rect rect;
  Perspective perspective;  // set by the root when it stands on the screen
  int grid = 12;            // cells per side of the drawn mesh

 private:
  Pose currentPose() const;
  std::weak_ptr<rt::Clip> timeline_;
};

}  // namespace game
