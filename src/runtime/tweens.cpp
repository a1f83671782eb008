// The runtime's tweens: properties of display objects moved over time, eased out.

#include <algorithm>
#include <cmath>

#include "runtime.h"

namespace rt {

// Returns a reference, so the same lookup reads a tween's start value and writes its steps.
double& Runtime::prop(DisplayObject& o, TweenProp p) {
  switch (p) {
    case TweenProp::X:
      return o.x;
    case TweenProp::Y:
      return o.y;
    case TweenProp::Alpha:
      return o.alpha;
    case TweenProp::ScaleX:
      return o.scaleX;
    case TweenProp::ScaleY:
      break;
  }
  return o.scaleY;
}

void Runtime::tween(const std::shared_ptr<DisplayObject>& target, double seconds,
                    std::initializer_list<TweenTarget> to, std::function<void()> onComplete) {
  // A running tween of the same object that moves any of these properties ends here.
  for (auto& tw : tweens_) {
    // One shared property ends the whole older tween: a new tween of X stops one moving X and Y,
    // and Y stays where it was.
    if (tw.done || tw.target.lock() != target) continue;
    for (const auto& t : to)
      if (std::find(tw.props.begin(), tw.props.begin() + tw.count, t.prop) != tw.props.begin() + tw.count)
        tw.done = true;
  }
  Tween tw;
  tw.id = nextTweenId_++;
  tw.target = target;
  tw.object = target.get();
  for (const auto& t : to) {
    // A property named twice goes to the last value given.
    std::size_t i = static_cast<std::size_t>(
        std::find(tw.props.begin(), tw.props.begin() + tw.count, t.prop) - tw.props.begin());
    if (i == tw.count) {
      tw.props[tw.count++] = t.prop;
      // Starts from the current value, so a tween replacing another carries on from where that one
      // had got to.
      tw.from[i] = prop(*target, t.prop);
    }
    tw.to[i] = t.value;
  }
  tw.start = now_;
  // Rounded to whole milliseconds, 0.25 s becoming 250; negative times become 0.
  tw.duration = std::max<Ms>(0, static_cast<Ms>(std::llround(seconds * 1000)));
  tw.onComplete = std::move(onComplete);
  std::uint64_t id = tw.id;
  tweens_.push_back(std::move(tw));
  // Captures the id, not a position, because tweens_ may move or shrink before the end comes due.
  after(target, tweens_.back().duration, [this, id] { finishTween(id); });
}

bool Runtime::tweening(const DisplayObject* target) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return !t.done && t.target.lock().get() == target; });
}

void Runtime::finishTween(std::uint64_t id) {
  auto it = std::find_if(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id; });
  // A tween ended early may already have been swept by stepTweens().
  if (it == tweens_.end()) return;
  std::function<void()> done;
  if (!it->done) {
    if (auto target = it->target.lock()) {
      // Sets the end values exactly, with no interpolation rounding.
      for (std::size_t i = 0; i < it->count; ++i) prop(*target, it->props[i]) = it->to[i];
      done = std::move(it->onComplete);
    }
  }
  // Erased before the completion runs, since that may start a new tween and so invalidate `it`.
  tweens_.erase(it);
  if (done) done();
}

void Runtime::stepTweens() {
  // Values between start and end; the end itself is a timed event.
  for (auto& tw : tweens_) {
    // A zero duration would divide by zero below; finishTween() sets its values instead.
    if (tw.done || tw.duration == 0) continue;
    if (tw.target.expired()) {
      tw.done = true;
      continue;
    }
    // Halfway through, ease gives 0.75, so a move from 100 to 200 already stands at 175.
    double f =
        ease(std::clamp(static_cast<double>(now_ - tw.start) / static_cast<double>(tw.duration), 0.0, 1.0));
    for (std::size_t i = 0; i < tw.count; ++i)
      prop(*tw.object, tw.props[i]) = tw.from[i] + (tw.to[i] - tw.from[i]) * f;
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

}  // namespace rt
