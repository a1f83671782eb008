/*
 * Turns child definitions into display objects and runs the timelines of clips. A clip builds its
 * timeline children once and keeps them; from then on each change of frame goes through
 * enterFrame(), which settles whether the clip plays on, puts the frame's children on, takes the
 * others off, and last runs the frame's scripts. The runtime drives the steps through
 * advanceTimeline(), with nextStepAt as the time the next one is due. Being put on the screen
 * registers the clip with the runtime, and leaving it reports that too.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "display.h"
#include "runtime.h"

namespace rt {

// Each kind sets up only what is its own; the placement, alpha and visibility common to them are
// set after the switch. A container builds its children by recursion, so definitions may nest.
std::shared_ptr<DisplayObject> buildChild(Runtime& runtime, const ChildDef& def) {
  std::shared_ptr<DisplayObject> o;
  switch (def.kind) {
    case ChildDef::Kind::Image:
      o = std::make_shared<Bitmap>(runtime, def.ref, def.w, def.h);
      break;
    case ChildDef::Kind::Clip:
      o = std::make_shared<Clip>(runtime, def.ref);
      break;
    case ChildDef::Kind::Box: {
      auto b = std::make_shared<Box>(runtime, def.w, def.h);
      b->fill = def.fill;
      b->tappable = def.tappable;
      o = b;
      break;
    }
    case ChildDef::Kind::Text: {
      auto t = std::make_shared<TextField>(runtime, def.w, def.h);
      t->text = def.ref;
      t->format = def.format;
      t->wordWrap = true;
      t->mouseEnabled = false;
      o = t;
      break;
    }
    case ChildDef::Kind::Container: {
      o = std::make_shared<DisplayObject>(runtime);
      for (const auto& c : def.children) o->addChild(buildChild(runtime, c));
      break;
    }
  }
  o->name = def.name;
  o->x = def.x;
  o->y = def.y;
  o->scaleX = def.scaleX;
  o->scaleY = def.scaleY;
  o->alpha = def.alpha;
  o->visible = def.visible;
  return o;
}

Clip::Clip(Runtime& runtime, const std::string& cls)
    : DisplayObject(runtime), cls_(cls), def_(&runtime.assets().clip(cls)) {
  // timeline_ holds a reference of its own to each child, so one taken off by a frame change is
  // not destroyed: the same object, with whatever state code gave it, comes back later.
  for (const auto& c : def_->children) timeline_.push_back({buildChild(runtime, c), c.from, c.to});
  // A step may add this frame's pictures before it takes the last frame's away.
  reserveChildren(timeline_.size() + 1);
  playing_ = def_->autoplay && def_->frames > 1;
  // Puts on the children of frame 1 without enterFrame(): no script can have been added yet.
  syncTimelineChildren();
}

Clip::~Clip() {
  // The runtime was handed this clip's bare address, so its lists must let go of it before the
  // memory does.
  if (inPlaying_ || leftPending_) rt_.forgetClip(this);
  if (inLabelled_) rt_.clipWithLabels(this, false);
}

int Clip::frameOfLabel(std::string_view label) const {
  auto it = def_->labels.find(std::string(label));
  // An unknown label gives 0, which enterFrame() clamps to 1: a goto to a label that does not
  // exist lands on the first frame.
  return it == def_->labels.end() ? 0 : it->second;
}

void Clip::gotoAndStop(int frame) {
  playing_ = false;
  enterFrame(frame);
}

void Clip::gotoAndPlay(int frame) {
  // Set before enterFrame(), which clears it again when the target is a stop frame, and whose
  // scripts may call stop().
  playing_ = true;
  nextStepAt = rt_.now() + static_cast<Ms>(std::lround(1000.0 / def_->fps));
  rt_.clipPlays(this);
  enterFrame(frame);
}

void Clip::play() {
  // A clip already playing keeps the due time of its next step; setting it afresh at each call
  // would put the step off.
  if (playing_) return;
  playing_ = true;
  nextStepAt = rt_.now() + static_cast<Ms>(std::lround(1000.0 / def_->fps));
  rt_.clipPlays(this);
}

void Clip::addFrameScript(int frame, std::function<void()> script) {
  // Held by shared pointer so that enterFrame() can snapshot a script by copying the pointer, not
  // the function and what it captured.
  scripts_.emplace_back(frame, std::make_shared<const std::function<void()>>(std::move(script)));
}

void Clip::advanceTimeline() {
  if (!playing_ || def_->frames <= 1) return;
  // Past the last frame the timeline starts over: with 10 frames, 9 goes to 10 and 10 goes to 1.
  int next = frame_ >= def_->frames ? 1 : frame_ + 1;
  enterFrame(next);
}

void Clip::prepareNextFrame(Renderer& renderer) const {
  if (!playing_ || def_->frames <= 1) return;
  prepareFrame(renderer, frame_ >= def_->frames ? 1 : frame_ + 1);
}

void Clip::prepareLabels(Renderer& renderer) const {
  for (const auto& [label, frame] : def_->labels) prepareFrame(renderer, frame);
}

void Clip::prepareFrame(Renderer& renderer, int frame) const {
  std::optional<Transform> here;  // asked for only when something comes on
  for (const auto& tc : timeline_) {
    const DisplayObject& o = *tc.object;
    // Children already on this clip are passed over, as are those that would come on hidden or
    // fully transparent.
    if (frame < tc.from || frame > tc.to || o.parent() == this || !o.visible || o.alpha <= 0) continue;
    if (!here) here = globalTransform();
    o.prepare(renderer, here->then(o.x, o.y, o.scaleX, o.scaleY));
  }
}

void Clip::enterFrame(int frame) {
  frame = std::clamp(frame, 1, def_->frames);
  // The stop is applied before the scripts run, so a script on a stop frame that calls play() has
  // the last word.
  if (def_->stops.count(frame)) playing_ = false;
  frame_ = frame;
  syncTimelineChildren();
  // Scripts may replace the script list or move the timeline: run a snapshot of this frame's,
  // held on the stack for the usual one or two (a timeline step must not allocate).
  constexpr std::size_t kInline = 4;
  std::array<std::shared_ptr<const std::function<void()>>, kInline> inlineDue;
  std::vector<std::shared_ptr<const std::function<void()>>> moreDue;
  std::size_t n = 0;
  for (const auto& [f, s] : scripts_) {
    if (f != frame) continue;
    if (n < kInline)
      inlineDue[n] = s;
    else
      moreDue.push_back(s);
    ++n;
  }
  // A script that sends the timeline elsewhere enters that frame at once, nested in this loop; the
  // rest of this snapshot still runs afterwards.
  for (std::size_t i = 0; i < std::min(n, kInline); ++i) (*inlineDue[i])();
  for (const auto& s : moreDue) (*s)();
}

void Clip::syncTimelineChildren() {
  // Timeline children present on this frame stand in layer order, beneath what code added.
  std::size_t slot = 0;
  for (auto& tc : timeline_) {
    bool present = frame_ >= tc.from && frame_ <= tc.to;
    bool mine = tc.object->parent() == this;
    if (present && !mine) {
      // slot counts the present children lower in the layer order. With A on frames 1 to 5, B on 3
      // to 4 and C on 1 to 5, entering frame 3 finds A at 0 and inserts B at 1, beneath C.
      addChildAt(tc.object, slot);
    } else if (!present && mine) {
      removeChild(tc.object.get());
    }
    if (present) ++slot;
  }
}

void Clip::onStageChanged(bool nowOnStage) {
  if (!def_->labels.empty()) rt_.clipWithLabels(this, nowOnStage);
  if (!nowOnStage) {
    rt_.clipLeftStage(this);
    return;
  }
  // A timeline plays only on the screen: time spent off it is not caught up in a burst.
  const Ms period = std::max<Ms>(1, static_cast<Ms>(std::lround(1000.0 / def_->fps)));
  // Only an overdue step is moved; one still ahead keeps its time. The period is at least 1 ms
  // because a rate such as 3000 fps would round to 0.
  if (nextStepAt <= rt_.now()) nextStepAt = rt_.now() + period;
  rt_.registerClip(this);
}

}  // namespace rt
