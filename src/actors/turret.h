#pragma once

// The turret: a launcher at the board's right edge that fires one projectile at a time at the
// figure, aimed once at launch. A hit sets the seconds left to 0.

#include <memory>
#include <vector>

#include "runtime/fields.h"
#include "runtime/runtime.h"

namespace game {

class LevelState;

class Particle : public rt::Clip {
 public:
  explicit Particle(rt::Runtime& runtime) : rt::Clip(runtime, "Particle") {
    mouseEnabled = mouseChildren = false;  // only a picture: taps go to what lies beneath
  }
  void reflect(rt::Fields& f) override {
    f("rot", rot);
    f("xSpeed", xSpeed);
    f("ySpeed", ySpeed);
  }
  double rot = 0, xSpeed = 0, ySpeed = 0;
};

class Reclaimer : public rt::DisplayObject {
 public:
  Reclaimer(rt::Runtime& runtime, LevelState& level);
  std::string className() const override { return "Reclaimer"; }
  void reflect(rt::Fields& f) override;

  int particlesCurrent = 0;
  int particlesTotal = 1;
  double particleSpeed = 15;
  std::vector<std::shared_ptr<Particle>> particlesArray;
  double radians = 0;
  std::shared_ptr<rt::Clip> _bow;

  // The trail that follows the projectile in flight, and the barrel that turns to its line:
  // art only, made with the turret, so that firing allocates nothing.
  std::vector<std::shared_ptr<rt::Bitmap>> trail;
  std::shared_ptr<rt::Clip> barrel;

  void onEnterFrameLoop();
  void createThing(rt::DisplayObject& launcher, rt::DisplayObject& target);
  void updateParticle();
  void destroyParticle(const std::shared_ptr<Particle>& p);
  bool firing() const { return frame_ != 0; }

 protected:
  void init() override;

 private:
  // Removes every projectile in flight and ends the per-frame callback for good.
  void stopFiring();
  // Turns the barrel to the line of a shot aimed at `rot` (the projectile flies against it).
  void aim(double rot);
  // Puts the trail behind the projectile in flight, or hides it with none.
  void placeTrail();
  LevelState& level_;
  rt::Runtime::FrameId frame_ = 0;
  // Projectiles that left the screen, fired again rather than made anew: firing allocates nothing.
  std::vector<std::shared_ptr<Particle>> spare_;
};

}  // namespace game
