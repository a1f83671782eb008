#include "runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

#include "draw_planner.h"

namespace rt {

namespace {
// The stage never draws itself; it only holds the app's root.
class Stage final : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  std::string className() const override { return "Stage"; }
};

}  // namespace

namespace {

DisplayObject* hitTree(DisplayObject& o, const Transform& parentT, double px, double py) {
  if (!o.visible || (!o.mouseEnabled && !o.mouseChildren)) return nullptr;
  Transform t = parentT.then(o.x, o.y, o.scaleX, o.scaleY);
  const auto& kids = o.children();
  for (std::size_t i = kids.size(); i-- > 0;) {
    DisplayObject* hit = hitTree(*kids[i], t, px, py);
    if (hit) return o.mouseChildren ? hit : &o;
  }
  if (t.sx != 0 && t.sy != 0 && o.hitsContent((px - t.tx) / t.sx, (py - t.ty) / t.sy)) return &o;
  return nullptr;
}
}  // namespace

Runtime::Runtime(const AssetLibrary& assets, Options options, AudioBackend& audio, FileBackend& storage)
    : assets_(assets),
      options_(std::move(options)),
      audio_(audio),
      log_(now_),
      files_(options_.documents, log_, storage),
      permission_(log_, options_.permission),
      banner_(*this, options_.adsSupported),
      rng_(options_.seed),
      stage_(std::make_shared<Stage>(*this)) {
  stage_->staged_ = true;
  stage_->initialized_ = true;
  layers_ = std::make_unique<DrawPlanner>();
}

Runtime::~Runtime() {
  // Clips may outlive the runtime: none of them refers to its lists any more.
  for (Clip* c : playingClips_) c->inPlaying_ = false;
  for (Clip* c : leftClips_) c->leftPending_ = false;
  playingClips_.clear();
  leftClips_.clear();
  // Drop scheduled work before the objects it refers to.
  queue_.clear();
  frameCallbacks_.clear();
  tweens_.clear();
  keyListeners_.clear();
  keyListenersAdded_.clear();
  root_.reset();
  stage_.reset();
}

void Runtime::setRoot(const std::shared_ptr<DisplayObject>& root) {
  root_ = root;
  stage_->addChild(root);
}

void Runtime::after(std::weak_ptr<const void> owner, Ms delay, std::function<void()> fn) {
  queue_.push_back({now_ + std::max<Ms>(0, delay), seq_++, std::move(owner), std::move(fn)});
  std::push_heap(queue_.begin(), queue_.end(), Later{});
}

Runtime::FrameId Runtime::onEnterFrame(std::weak_ptr<const void> owner, std::function<void()> fn) {
  FrameId id = nextFrameId_++;
  frameCallbacks_.push_back(
      {id, std::move(owner), std::make_unique<const std::function<void()>>(std::move(fn)), false});
  return id;
}

void Runtime::stopEnterFrame(FrameId id) {
  for (auto& f : frameCallbacks_)
    if (f.id == id) f.stopped = true;
}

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
      tw.from[i] = prop(*target, t.prop);
    }
    tw.to[i] = t.value;
  }
  tw.start = now_;
  tw.duration = std::max<Ms>(0, static_cast<Ms>(std::llround(seconds * 1000)));
  tw.onComplete = std::move(onComplete);
  std::uint64_t id = tw.id;
  tweens_.push_back(std::move(tw));
  after(target, tweens_.back().duration, [this, id] { finishTween(id); });
}

bool Runtime::tweening(const DisplayObject* target) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return !t.done && t.target.lock().get() == target; });
}

void Runtime::finishTween(std::uint64_t id) {
  auto it = std::find_if(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id; });
  if (it == tweens_.end()) return;
  std::function<void()> done;
  if (!it->done) {
    if (auto target = it->target.lock()) {
      for (std::size_t i = 0; i < it->count; ++i) prop(*target, it->props[i]) = it->to[i];
      done = std::move(it->onComplete);
    }
  }
  tweens_.erase(it);
  if (done) done();
}

void Runtime::registerClip(Clip* clip) {
  if (clip->listedSeq_ != 0) return;
  clip->listedSeq_ = nextClipSeq_++;
  if (clip->isPlaying()) clipPlays(clip);
}

void Runtime::clipPlays(Clip* clip) {
  if (clip->listedSeq_ == 0 || clip->inPlaying_) return;
  auto at = std::upper_bound(playingClips_.begin(), playingClips_.end(), clip->listedSeq_,
                             [](std::uint64_t seq, const Clip* c) { return seq < c->listedSeq_; });
  playingClips_.insert(at, clip);
  clip->inPlaying_ = true;
}

void Runtime::clipLeftStage(Clip* clip) {
  if (clip->listedSeq_ == 0 || clip->leftPending_) return;
  leftClips_.push_back(clip);
  clip->leftPending_ = true;
}

void Runtime::unlistClip(Clip* clip) {
  clip->listedSeq_ = 0;
  if (!clip->inPlaying_) return;
  std::erase(playingClips_, clip);
  clip->inPlaying_ = false;
}

void Runtime::forgetClip(Clip* clip) {
  unlistClip(clip);
  if (!clip->leftPending_) return;
  std::erase(leftClips_, clip);
  clip->leftPending_ = false;
}

void Runtime::stepClips() {
  // Each playing clip listed before this frame, in list order, even as steps start, stop, add or
  // destroy clips: after each one the next is looked up again.
  const std::uint64_t listedBefore = nextClipSeq_;
  std::uint64_t last = 0;
  for (;;) {
    auto it = std::upper_bound(playingClips_.begin(), playingClips_.end(), last,
                               [](std::uint64_t seq, const Clip* c) { return seq < c->listedSeq_; });
    if (it == playingClips_.end() || (*it)->listedSeq_ >= listedBefore) break;
    Clip* clip = *it;
    last = clip->listedSeq_;
    if (!clip->isPlaying()) {
      clip->inPlaying_ = false;
      playingClips_.erase(it);
      continue;
    }
    if (clip->nextStepAt > now_ || !clip->onStage()) continue;
    const auto keep = clip->shared_from_this();  // a step's script may let go of the clip
    while (clip->isPlaying() && clip->nextStepAt <= now_) {
      double period = 1000.0 / clip->fps();
      clip->nextStepAt += std::max<Ms>(1, static_cast<Ms>(std::lround(period)));
      clip->advanceTimeline();
    }
  }
}

void Runtime::runFrame() {
  ++frameCount_;
  // Tweens: values between start and end; the end itself is a timed event.
  for (auto& tw : tweens_) {
    if (tw.done || tw.duration == 0) continue;
    if (tw.target.expired()) {
      tw.done = true;
      continue;
    }
    double f =
        ease(std::clamp(static_cast<double>(now_ - tw.start) / static_cast<double>(tw.duration), 0.0, 1.0));
    for (std::size_t i = 0; i < tw.count; ++i)
      prop(*tw.object, tw.props[i]) = tw.from[i] + (tw.to[i] - tw.from[i]) * f;
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.done; });

  // Timelines of the clips on the screen, each at its own rate; then those that left the
  // screen and are still off it are no longer listed.
  stepClips();
  for (Clip* c : leftClips_) {
    c->leftPending_ = false;
    if (!c->onStage()) unlistClip(c);
  }
  leftClips_.clear();

  // Frame callbacks; one added during this frame first runs on the next.
  std::size_t n = frameCallbacks_.size();
  for (std::size_t i = 0; i < n && i < frameCallbacks_.size(); ++i) {
    if (frameCallbacks_[i].stopped) continue;
    auto owner = frameCallbacks_[i].owner.lock();  // alive while its callback runs
    if (!owner) {
      frameCallbacks_[i].stopped = true;
      continue;
    }
    (*frameCallbacks_[i].fn)();
  }
  std::erase_if(frameCallbacks_, [](const FrameCallback& f) { return f.stopped; });
}

bool Runtime::animating() const {
  if (std::any_of(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.done && t.duration > 0; }))
    return true;
  if (std::any_of(frameCallbacks_.begin(), frameCallbacks_.end(),
                  [](const FrameCallback& f) { return !f.stopped; }))
    return true;
  return std::any_of(playingClips_.begin(), playingClips_.end(),
                     [](const Clip* c) { return c->isPlaying() && c->onStage(); });
}

double Runtime::nextDue() const {
  double due =
      queue_.empty() ? std::numeric_limits<double>::infinity() : static_cast<double>(queue_.front().at);
  if (animating()) due = std::min(due, frameTime(frameCount_ + 1));
  return due;
}

void Runtime::advance(Ms ms) {
  ms = std::clamp<Ms>(ms, 0, kClockLimit - now_);
  if (observer_ && ms > 0) observer_->advanced(ms);
  const Ms end = now_ + ms;
  // Whole ms of frame n, and the last frame due by `t`.
  auto frameAt = [](std::uint64_t n) { return static_cast<Ms>(n * 1000 / kFrameRate); };
  auto lastFrameBy = [](Ms t) { return static_cast<std::uint64_t>(((t + 1) * kFrameRate - 1) / 1000); };
  for (;;) {
    const Ms nextFrame = frameAt(frameCount_ + 1);
    const Ms nextEvent = queue_.empty() ? end + 1 : queue_.front().at;
    if (nextEvent <= nextFrame && nextEvent <= end) {
      std::pop_heap(queue_.begin(), queue_.end(), Later{});
      Entry e = std::move(queue_.back());
      queue_.pop_back();
      now_ = e.at;
      if (auto owner = e.owner.lock()) e.fn();  // the owner stays alive while its call runs
      if (exit_) return;
    } else if (nextFrame <= end) {
      if (animating()) {
        now_ = nextFrame;
        runFrame();
        if (exit_) return;
      } else {
        // Nothing would change from frame to frame: they pass at once, up to the next call
        // (frames of its own ms come after it, and it may start something) or the end.
        frameCount_ = lastFrameBy(std::min(end, nextEvent - 1));
        now_ = std::max(now_, frameAt(frameCount_));
      }
    } else {
      break;
    }
  }
  now_ = end;
}

void Runtime::keyDown(int code) {
  if (observer_) observer_->keyDown(code);
  deliverKey(code);
}

void Runtime::deliverKey(int code) {
  // A listener may disarm itself or others (they are only marked free) or arm new ones (they
  // wait until this key is handled): the slots neither move nor change while one runs.
  ++keyDepth_;
  for (std::size_t i = 0; i < keyListeners_.size(); ++i) {
    KeyListener& l = keyListeners_[i];
    if (!l.live) continue;
    const auto owner = l.owner.lock();
    if (!owner) {
      l.live = false;
      continue;
    }
    l.fn(code);
  }
  if (--keyDepth_ > 0) return;
  for (KeyListener& l : keyListeners_)
    if (!l.live) l.fn = nullptr;
  for (KeyListener& l : keyListenersAdded_)
    if (l.live) placeKeyListener(l.key, std::move(l.owner), std::move(l.fn));
  keyListenersAdded_.clear();
}

void Runtime::keyHold(int code) {
  if (observer_) observer_->keyHold(code);
  std::erase(held_, code);
  held_.push_back(code);
  deliverKey(code);
}

void Runtime::keyUp(int code) {
  if (observer_) observer_->keyUp(code);
  std::erase(held_, code);
}

void Runtime::releaseAll() {
  if (observer_) observer_->releaseAll();
  held_.clear();
  pressed_.reset();
}

void Runtime::focusKey(int code) {
  if (observer_) observer_->focusKey(code);
  const auto owner = focusOwner_.lock();
  if (!owner || !focusListener_) return;
  const auto fn = focusListener_;  // it may put another listener in its place
  fn(code);
}

void Runtime::onFocusKey(std::weak_ptr<const void> owner, std::function<void(int)> fn) {
  focusOwner_ = std::move(owner);
  focusListener_ = std::move(fn);
}

bool Runtime::keyHeld(int code) const {
  return std::find(held_.begin(), held_.end(), code) != held_.end();
}

int Runtime::lastHeld(std::initializer_list<int> codes) const {
  for (auto it = held_.rbegin(); it != held_.rend(); ++it)
    if (std::find(codes.begin(), codes.end(), *it) != codes.end()) return *it;
  return 0;
}

void Runtime::addKeyListener(std::string_view key, std::weak_ptr<const void> owner,
                             std::function<void(int)> fn) {
  if (hasKeyListener(key)) return;
  if (keyDepth_ > 0) {
    keyListenersAdded_.push_back({std::string(key), std::move(owner), std::move(fn), true});
    return;
  }
  placeKeyListener(key, std::move(owner), std::move(fn));
}

void Runtime::placeKeyListener(std::string_view key, std::weak_ptr<const void> owner,
                               std::function<void(int)> fn) {
  // Listeners hear keys in the order they were armed: the new one goes last, in the string of
  // a free slot (so a long key needs no new memory), and the free slot goes.
  std::string name;
  auto free =
      std::find_if(keyListeners_.begin(), keyListeners_.end(), [](const KeyListener& l) { return !l.live; });
  if (free != keyListeners_.end()) {
    name = std::move(free->key);
    keyListeners_.erase(free);
  }
  name.assign(key);
  keyListeners_.push_back({std::move(name), std::move(owner), std::move(fn), true});
}

void Runtime::removeKeyListener(std::string_view key) {
  for (KeyListener& l : keyListeners_) {
    if (!l.live || l.key != key) continue;
    l.live = false;
    l.owner.reset();
    if (keyDepth_ == 0) l.fn = nullptr;  // else it may be the one running: freed after
  }
  std::erase_if(keyListenersAdded_, [&](const KeyListener& l) { return l.key == key; });
}

bool Runtime::hasKeyListener(std::string_view key) const {
  auto armed = [&](const KeyListener& l) { return l.live && l.key == key; };
  return std::any_of(keyListeners_.begin(), keyListeners_.end(), armed) ||
         std::any_of(keyListenersAdded_.begin(), keyListenersAdded_.end(), armed);
}

DisplayObject* Runtime::hitTest(double px, double py) const {
  DisplayObject* hit = hitTree(*stage_, Transform{}, px, py);
  // The target is the innermost object that takes taps.
  while (hit && !hit->mouseEnabled) hit = hit->parent();
  return hit == stage_.get() ? nullptr : hit;
}

bool Runtime::reachable(const DisplayObject& o) const {
  if (!o.onStage() || !o.reallyVisible()) return false;
  const Rect b = o.bounds();
  for (DisplayObject* hit = hitTest(b.x + b.w / 2, b.y + b.h / 2); hit; hit = hit->parent())
    if (hit == &o) return true;
  return false;
}

namespace {
void bubble(DisplayObject* target, TapKind kind) {
  std::vector<std::shared_ptr<DisplayObject>> path;
  for (DisplayObject* o = target; o; o = o->parent()) path.push_back(o->shared_from_this());
  for (auto& o : path) o->dispatchTap(kind, target);
}

bool contains(const DisplayObject* outer, const DisplayObject* o) {
  for (; o; o = o->parent())
    if (o == outer) return true;
  return false;
}
}  // namespace

DisplayObject* Runtime::pressedObject() const {
  auto pressed = pressed_.lock();
  return pressed && pressed->onStage() ? pressed.get() : nullptr;
}

void Runtime::tapObject(DisplayObject& target) {
  auto hold = target.shared_from_this();  // whatever the handlers remove, it lives on
  bubble(&target, TapKind::Press);
  if (target.onStage()) bubble(&target, TapKind::Click);
}

void Runtime::pointerDown(double px, double py) {
  if (observer_) observer_->pointerDown(px, py);
  DisplayObject* hit = hitTest(px, py);
  pressed_.reset();
  if (!hit) return;
  pressed_ = hit->shared_from_this();
  bubble(hit, TapKind::Press);
}

void Runtime::pointerUp(double px, double py) {
  if (observer_) observer_->pointerUp(px, py);
  auto pressed = pressed_.lock();
  pressed_.reset();
  DisplayObject* hit = hitTest(px, py);
  if (!hit || !pressed || !pressed->onStage()) return;
  // A click is a press and a release on the same object, still on the screen, whichever of its
  // parts each landed on: it goes to the innermost object that holds both (a button pressed on
  // its label and released on its face is clicked; two buttons side by side are not).
  DisplayObject* common = pressed.get();
  while (common && (!contains(common, hit) || !common->mouseEnabled)) common = common->parent();
  if (!common || common == stage_.get()) return;
  bubble(common, TapKind::Click);
}

void Runtime::pointerCancel() {
  if (observer_) observer_->pointerCancel();
  pressed_.reset();
}

// 53 random bits: the same numbers from the same seed with every standard library.
double Runtime::random() {
  return static_cast<double>(rng_() >> 11) * 0x1.0p-53;
}

void Runtime::warn(const std::string& line) {
  std::cerr << "gravok: " << line << '\n';
}

void Runtime::exit() {
  if (exit_) return;
  exit_ = true;
  log_.add({{"kind", "exit"}});
}

bool Runtime::render(Renderer& renderer) {
  return draw(*layers_, renderer, false);
}

void Runtime::renderWhole(Renderer& renderer) {
  if (!wholeLayers_) wholeLayers_ = std::make_unique<DrawPlanner>();
  draw(*wholeLayers_, renderer, true);
}

bool Runtime::draw(DrawPlanner& planner, Renderer& renderer, bool whole) {
  planner.plan(*stage_, banner_);
  if (!whole && planner.unchanged(renderer)) return false;
  renderer.beginFrame();
  if (planner.prepare(renderer) && !whole) {
    for (const Rect& area : planner.damage()) {
      // Every call that may draw into the part the renderer clips to is sent to it.
      const Rect clip = renderer.clipTo(&area);
      planner.pass(renderer, &clip);
    }
    renderer.clipTo(nullptr);
    planner.keep(renderer);
  } else {
    planner.pass(renderer, nullptr);
  }
  planner.shown(renderer);
  return true;
}

}  // namespace rt
