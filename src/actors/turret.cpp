#include "actors/turret.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actors/player.h"
#include "level/level_state.h"

namespace game {

namespace {
constexpr double kBowX = 670;
constexpr double kBowY = 180;
constexpr double kMargin = 200;  // how far past the left and top edges a projectile may fly
// The barrel's pictures: one every 10 degrees of the line of fire, from 100 to 260 (the board
// lies to the left of the turret), on frames 1 to 17.
constexpr double kBarrelFirstDegrees = 100;
constexpr double kBarrelStepDegrees = 10;
constexpr int kBarrelFrames = 17;
// The trail: a glow under the bolt, then sparks fading behind it, each `kTrailGap` frames of
// flight further back.
struct TrailPart {
  double size, alpha;
};
constexpr TrailPart kTrail[] = {{32, 0.9}, {15, 0.85}, {12, 0.65}, {9, 0.45}, {7, 0.3}};
constexpr double kTrailGap = 2.2;
constexpr double kParticleHalf = 7;  // the projectile is 14 x 14
}  // namespace

Reclaimer::Reclaimer(rt::Runtime& runtime, LevelState& level) : rt::DisplayObject(runtime), level_(level) {
  _bow = std::make_shared<rt::Clip>(runtime, "bow");
  _bow->name = "_bow";
  spare_.reserve(1);
  barrel = std::make_shared<rt::Clip>(runtime, "bowBarrel");
  barrel->name = "barrel";
  barrel->gotoAndStop(kBarrelFrames / 2 + 1);  // level, to the left
  _bow->addChild(barrel);
  for (const TrailPart& part : kTrail) {
    auto dot = std::make_shared<rt::Bitmap>(runtime, trail.empty() ? "particle_glow" : "particle_trail",
                                            part.size, part.size);
    dot->name = "trail";
    dot->alpha = part.alpha;
    dot->visible = false;
    dot->mouseEnabled = false;
    trail.push_back(std::move(dot));
  }
}

void Reclaimer::reflect(rt::Fields& f) {
  f("particlesCurrent", particlesCurrent);
  f("particlesTotal", particlesTotal);
  f("particleSpeed", particleSpeed);
  f.objects("particlesArray", particlesArray);
  f("radians", radians);
  f.object("_bow", _bow);
}

void Reclaimer::init() {
  _bow->x = kBowX;
  _bow->y = kBowY;
  addChild(_bow);
  for (const auto& dot : trail) addChild(dot);
  radians = 180 / std::numbers::pi;
  particlesArray.clear();
  frame_ = runtime().onEnterFrame(weak_from_this(), [this] { onEnterFrameLoop(); });
}

void Reclaimer::onEnterFrameLoop() {
  // Taken off its level, it has nothing left to fire at.
  if (!parent() || !level_._playerA) {
    stopFiring();
    return;
  }
  if (!level_._playerATRAIESTE || level_._playerAFINISH || level_.countdown_number <= 0) {
    stopFiring();
    return;
  }
  if (level_._destroyParticleBoolean) {
    stopFiring();
    return;
  }
  createThing(*_bow, *level_._playerA);
  updateParticle();
  placeTrail();
}

void Reclaimer::aim(double rot) {
  // The projectile moves by minus its speeds, so it flies along rot + 180 degrees.
  double degrees = rot * 180 / std::numbers::pi + 180;
  degrees = std::fmod(std::fmod(degrees, 360) + 360, 360);
  const int step = static_cast<int>(std::lround((degrees - kBarrelFirstDegrees) / kBarrelStepDegrees));
  barrel->gotoAndStop(std::clamp(step, 0, kBarrelFrames - 1) + 1);
}

void Reclaimer::placeTrail() {
  const Particle* p = particlesArray.empty() ? nullptr : particlesArray.front().get();
  for (std::size_t k = 0; k < trail.size(); ++k) {
    rt::Bitmap& dot = *trail[k];
    dot.visible = p != nullptr;
    if (!p) continue;
    // The glow sits on the bolt; each spark further back along its line.
    const double back = k == 0 ? 0 : kTrailGap * static_cast<double>(k);
    dot.x = p->x + kParticleHalf + p->xSpeed * back - dot.width / 2;
    dot.y = p->y + kParticleHalf + p->ySpeed * back - dot.height / 2;
  }
}

void Reclaimer::stopFiring() {
  auto inFlight = particlesArray;
  for (const auto& p : inFlight) destroyParticle(p);
  if (frame_ != 0) runtime().stopEnterFrame(frame_);
  frame_ = 0;
  placeTrail();
}

void Reclaimer::createThing(rt::DisplayObject& launcher, rt::DisplayObject& target) {
  if (particlesCurrent >= particlesTotal) return;
  ++particlesCurrent;
  std::shared_ptr<Particle> p;
  if (spare_.empty()) {
    p = std::make_shared<Particle>(runtime());
    p->name = "particle";
  } else {
    p = std::move(spare_.back());
    spare_.pop_back();
  }
  const rt::Rect size = launcher.bounds();
  p->x = launcher.x + size.w / 2;
  p->y = launcher.y + size.h / 2;
  // Aimed from position to position, not from centre to centre.
  p->rot = std::atan2(launcher.y - target.y, launcher.x - target.x);
  p->xSpeed = std::cos(p->rot) * radians / particleSpeed;
  p->ySpeed = std::sin(p->rot) * radians / particleSpeed;
  aim(p->rot);
  particlesArray.push_back(p);
  addChild(p);
}

void Reclaimer::updateParticle() {
  rt::DisplayObject* hitArea = level_._playerA ? level_._playerA->colisionPoint.get() : nullptr;
  // Removal edits the list: walk it by index, holding each projectile while it is looked at.
  for (std::size_t i = 0; i < particlesArray.size();) {
    const std::shared_ptr<Particle> p = particlesArray[i];
    p->x -= p->xSpeed;
    p->y -= p->ySpeed;
    if (hitArea && p->hitTestObject(*hitArea)) {
      destroyParticle(p);
      level_.countdown_number = 0;
      level_.turretHit();
    } else if (p->x < -kMargin || p->x > rt::Runtime::kDesignWidth || p->y < -kMargin ||
               p->y > rt::Runtime::kDesignHeight) {
      destroyParticle(p);
    }
    if (i < particlesArray.size() && particlesArray[i] == p) ++i;
  }
}

void Reclaimer::destroyParticle(const std::shared_ptr<Particle>& p) {
  auto it = std::find(particlesArray.begin(), particlesArray.end(), p);
  if (it == particlesArray.end()) return;
  --particlesCurrent;
  particlesArray.erase(it);
  removeChild(p.get());
  if (spare_.empty()) spare_.push_back(p);
}

}  // namespace game
