#include "runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace rt {

namespace {
// The stage never draws itself; it only holds the app's root.
class Stage final : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  std::string className() const override { return "Stage"; }
};

}  // namespace

// Drawing goes through this twice a frame or more. First it plans: every call gets a digest of
// its parameters, and each run of calls made by objects with cacheAsBitmap (and their
// subtrees), one after another in drawing order, becomes a layer with a digest of its calls and
// the area they cover; a call that lies apart from the run's area so far starts a layer of its
// own, so that a layer is never mostly empty. Then it routes: each layer is offered to the
// renderer, which either takes the calls or shows the picture it has of that digest; the other
// calls pass straight through. Calls wholly off the stage are dropped in both passes, so
// something drawn out of sight neither splits a layer nor costs a draw; so is a whole layer or
// a call that lies beneath a later layer or picture the renderer knows to be opaque (a board's
// ground under its tiles, a screen left standing under the one shown over it), whose pictures
// the renderer then need not make or keep.
//
// A renderer whose output still holds the frame it showed last is sent only what changed: the
// calls of this frame are compared with the last one's, and the areas where they differ are
// drawn again, each clipped to its area, one pass apiece.
class LayerRouter final : public Renderer {
 public:
  void plan() {
    runs_.clear();
    calls_.clear();
    names_ = 0;
    mode_ = Mode::Plan;
    open_ = false;
  }
  // Between the passes: marks the layers hidden beneath later opaque ones, and finds what
  // changed since the last frame drawn through `target`. True when only the areas of
  // damage() need drawing.
  bool prepare(Renderer& target) {
    covers_.clear();
    auto covered = [&](const Rect& area) {
      return std::any_of(covers_.begin(), covers_.end(), [&](const Rect& c) { return inside(area, c); });
    };
    // From the top down: each layer as a whole, at its first call, and each call outside layers.
    for (std::size_t i = calls_.size(); i-- > 0;) {
      Call& call = calls_[i];
      if (call.run >= 0) {
        Run& run = runs_[static_cast<std::size_t>(call.run)];
        if (run.first != i) continue;
        run.hidden = covered(run.area);
        if (!run.hidden && target.layerOpaque(call.run, run.version, run.area)) covers_.push_back(run.area);
        continue;
      }
      call.hidden = covered(call.area);
      if (!call.hidden && call.image >= 0 &&
          target.imageOpaque(coverNames_[static_cast<std::size_t>(call.image)], call.area))
        covers_.push_back(call.area);
    }
    for (Call& call : calls_)
      if (call.run >= 0) call.hidden = runs_[static_cast<std::size_t>(call.run)].hidden;
    damage_.clear();
    bool partial = &target == lastTarget_ && target.keepsPicture() && calls_.size() == lastCalls_.size();
    for (std::size_t i = 0; partial && i < runs_.size(); ++i)
      partial = runs_[i].hidden || target.layerKept(static_cast<int>(i), runs_[i].version, runs_[i].area);
    double damaged = 0;
    for (std::size_t i = 0; partial && i < calls_.size(); ++i) {
      // Something that came out from under a cover is drawn again too, though it is unchanged.
      if (calls_[i].digest == lastCalls_[i].digest && calls_[i].hidden == lastCalls_[i].hidden) continue;
      addDamage(lastCalls_[i].area);
      addDamage(calls_[i].area);
      partial = damage_.size() <= kMaxDamage;
    }
    for (const Rect& d : damage_) damaged += d.w * d.h;
    // Past half the stage one whole pass is cheaper than several clipped ones.
    return partial && damaged <= 0.5 * Runtime::kDesignWidth * Runtime::kDesignHeight;
  }
  // Whether the frame just planned is the one `target` last showed, call for call.
  bool unchanged(const Renderer& target) const {
    if (&target != lastTarget_ || !target.showsLastFrame() || calls_.size() != lastCalls_.size())
      return false;
    for (std::size_t i = 0; i < calls_.size(); ++i)
      if (calls_[i].digest != lastCalls_[i].digest || calls_[i].run != lastCalls_[i].run) return false;
    return true;
  }
  const std::vector<Rect>& damage() const { return damage_; }
  // `clip`: only calls that touch it are passed on (null: all).
  void route(Renderer& target, const Rect* clip) {
    target_ = &target;
    clip_ = clip;
    mode_ = Mode::Route;
    open_ = false;
    next_ = 0;
    index_ = 0;
  }
  void finish() {
    if (mode_ == Mode::Route && open_ && begun_) target_->endLayer();
    open_ = false;
  }
  // After the last pass: this frame is what `target` now shows.
  void shown(const Renderer& target) {
    lastTarget_ = &target;
    calls_.swap(lastCalls_);
  }
  bool cached = false;  // whether the object drawing now is cached

  void drawImage(const std::string& image, const Rect& dest, double alpha) override {
    if (!take(dest)) return;
    if (mode_ == Mode::Plan) {
      mix(1), mix(image), mix(dest), mix(alpha);
      endCall(dest);
      // Whole and at full alpha, a picture outside layers may hide what lies beneath it.
      // Its name is copied into strings kept from frame to frame, so no allocation follows.
      if (!cached && alpha >= 1 && dest.w > 0 && dest.h > 0) {
        if (names_ == coverNames_.size()) coverNames_.emplace_back();
        coverNames_[names_].assign(image);
        calls_.back().image = static_cast<int>(names_++);
      }
    } else {
      target_->drawImage(image, dest, alpha);
    }
  }
  void drawText(const TextDraw& d) override {
    if (!take(d.box)) return;
    if (mode_ == Mode::Plan) {
      mix(2), mix(d.text ? *d.text : kNoText), mix(d.box), mix(d.scaleX), mix(d.scaleY), mix(d.alpha);
      if (d.format) {
        const TextFormat& f = *d.format;
        mix(f.font), mix(f.size), mix(f.bold), mix(f.underline), mix(f.center), mix(f.color);
      }
      mix(d.border), mix(d.borderColor), mix(d.background), mix(d.backgroundColor), mix(d.wordWrap);
      endCall(d.box);
    } else {
      target_->drawText(d);
    }
  }
  void fillRect(const Rect& dest, Color color, double alpha) override {
    if (!take(dest)) return;
    if (mode_ == Mode::Plan) {
      mix(3), mix(dest), mix(color), mix(alpha);
      endCall(dest);
    } else {
      target_->fillRect(dest, color, alpha);
    }
  }
  void drawMesh(const std::string& image, double pixelW, double pixelH,
                const std::vector<MeshVertex>& vertices, const std::vector<int>& indices,
                double alpha) override {
    if (vertices.empty()) return;
    Rect box{vertices[0].x, vertices[0].y, 0, 0};
    for (const auto& v : vertices) box = box.united({v.x, v.y, 0, 0});
    if (!take(box)) return;
    if (mode_ == Mode::Plan) {
      mix(4), mix(image), mix(pixelW), mix(pixelH), mix(alpha);
      for (const auto& v : vertices) mix(v.x), mix(v.y), mix(v.u), mix(v.v);
      for (int i : indices) mix(i);
      endCall(box);
    } else {
      target_->drawMesh(image, pixelW, pixelH, vertices, indices, alpha);
    }
  }

 private:
  enum class Mode { Plan, Route };
  static constexpr std::uint64_t kBasis = 0xcbf29ce484222325ULL;
  static inline const std::string kNoText;
  static constexpr std::size_t kMaxDamage = 12;
  struct Run {
    std::uint64_t version;
    Rect area;
    std::size_t first;  // index of its first call among the frame's calls
    bool hidden = false;
  };
  struct Call {
    std::uint64_t digest;
    Rect area;
    int run = -1;         // the layer it belongs to, if any
    int image = -1;       // art that may hide what lies beneath: its coverNames_
    bool hidden = false;  // beneath something opaque
  };

  // Whether a call covering `area` is drawn at all; opens and closes layers on the way.
  bool take(const Rect& area) {
    const Rect stage{0, 0, Runtime::kDesignWidth, Runtime::kDesignHeight};
    if (!area.overlaps(stage)) return false;
    if (mode_ == Mode::Plan) {
      const std::size_t index = calls_.size();
      if (cached && (!open_ || !touching(runs_.back().area, area)))
        runs_.push_back({kBasis, area, index});
      else if (cached)
        runs_.back().area = runs_.back().area.united(area);
      open_ = cached;
      digest_ = kBasis;
      return true;
    }
    const std::size_t index = index_++;
    const bool runStarts = next_ < runs_.size() && runs_[next_].first == index;
    if (open_ && (!cached || runStarts)) {
      if (begun_) target_->endLayer();
      open_ = false;
    }
    if (cached && !open_) {
      // A draw() that drew differently the second time gets no layer rather than a wrong one.
      if (!runStarts) return true;
      const Run& run = runs_[next_];
      begun_ = !run.hidden;
      drawing_ = begun_ && target_->beginLayer(static_cast<int>(next_), run.version, run.area);
      straight_ = !target_->makesLayers();
      ++next_;
      open_ = true;
    }
    // Drawn straight to the output (no picture of the layer kept), a call of a layer is sent to
    // a part only if it touches it, as any other call.
    if (cached) return drawing_ && (clip_ == nullptr || !straight_ || touching(area, *clip_));
    if (index < calls_.size() && calls_[index].hidden) return false;
    return clip_ == nullptr || touching(area, *clip_);
  }
  void endCall(const Rect& area) {
    calls_.push_back({digest_, area, cached ? static_cast<int>(runs_.size()) - 1 : -1});
    if (cached) {
      std::uint64_t& v = runs_.back().version;
      v = (v ^ digest_) * 0x100000001b3ULL;
      v ^= v >> 29;
    }
  }
  void addDamage(Rect r) {
    // Only what the stage shows, and apart from every other damaged area (joined when touching).
    const double l = std::max(r.x, 0.0), t = std::max(r.y, 0.0);
    r = {l, t, std::min(r.right(), Runtime::kDesignWidth) - l,
         std::min(r.bottom(), Runtime::kDesignHeight) - t};
    if (r.w <= 0 || r.h <= 0) return;
    for (std::size_t i = 0; i < damage_.size();) {
      if (touching(damage_[i], r)) {
        r = r.united(damage_[i]);
        damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    damage_.push_back(r);
  }
  // Whether what can be seen of `a` (its part on the stage) lies within `b`.
  static bool inside(const Rect& a, const Rect& b) {
    const double l = std::max(a.x, 0.0), t = std::max(a.y, 0.0);
    const double r = std::min(a.right(), Runtime::kDesignWidth),
                 btm = std::min(a.bottom(), Runtime::kDesignHeight);
    return l >= b.x && t >= b.y && r <= b.right() && btm <= b.bottom();
  }
  static bool touching(const Rect& a, const Rect& b) {
    return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
  }

  void word(std::uint64_t v) {
    digest_ = (digest_ ^ v) * 0x100000001b3ULL;
    digest_ ^= digest_ >> 29;
  }
  void mix(const std::string& s) {
    word(s.size());
    for (unsigned char c : s) word(c);
  }
  void mix(double v) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    word(bits);
  }
  void mix(int v) { word(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
  void mix(bool v) { word(v ? 1 : 0); }
  void mix(Color c) {
    word((std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) | (std::uint64_t{c.b} << 8) | c.a);
  }
  void mix(const Rect& r) { mix(r.x), mix(r.y), mix(r.w), mix(r.h); }

  Mode mode_ = Mode::Plan;
  Renderer* target_ = nullptr;
  const Rect* clip_ = nullptr;
  std::vector<Run> runs_;
  std::vector<Call> calls_, lastCalls_;
  std::vector<Rect> covers_, damage_;
  std::vector<std::string> coverNames_;  // the first names_ are this frame's
  std::size_t names_ = 0;
  const Renderer* lastTarget_ = nullptr;
  std::uint64_t digest_ = kBasis;
  std::size_t next_ = 0;
  std::size_t index_ = 0;
  bool open_ = false;
  bool begun_ = false;  // the open layer was offered to the renderer
  bool drawing_ = true;
  bool straight_ = false;  // the open layer's calls go straight to the output
};

namespace {

void drawTree(const DisplayObject& o, LayerRouter& r, const Transform& parentT, double parentA, bool cached) {
  if (!o.visible) return;
  double a = parentA * o.alpha;
  if (a <= 0) return;
  cached = cached || o.cacheAsBitmap;
  Transform t = parentT.then(o.x, o.y, o.scaleX, o.scaleY);
  r.cached = cached;
  o.draw(r, t, a);
  for (const auto& c : o.children()) drawTree(*c, r, t, a, cached);
}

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

Runtime::Runtime(const AssetLibrary& assets, Options options, AudioBackend& audio)
    : assets_(assets),
      options_(std::move(options)),
      audio_(audio),
      log_(now_),
      files_(options_.documents, log_),
      permission_(log_, options_.permission),
      banner_(*this, options_.adsSupported),
      rng_(options_.seed),
      stage_(std::make_shared<Stage>(*this)) {
  stage_->staged_ = true;
  stage_->initialized_ = true;
  layers_ = std::make_unique<LayerRouter>();
}

Runtime::~Runtime() {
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
      {id, std::move(owner), std::make_shared<const std::function<void()>>(std::move(fn)), false});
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

void Runtime::registerClip(Clip* clip, bool) {
  auto self = std::static_pointer_cast<DisplayObject>(clip->shared_from_this());
  for (const auto& w : clips_)
    if (w.lock() == self) return;
  clips_.push_back(self);
}

void Runtime::runFrame() {
  ++frameCount_;
  // Tweens: values between start and end; the end itself is a timed event.
  for (auto& tw : tweens_) {
    if (tw.done || tw.duration == 0) continue;
    auto target = tw.target.lock();
    if (!target) {
      tw.done = true;
      continue;
    }
    double f =
        ease(std::clamp(static_cast<double>(now_ - tw.start) / static_cast<double>(tw.duration), 0.0, 1.0));
    for (std::size_t i = 0; i < tw.count; ++i)
      prop(*target, tw.props[i]) = tw.from[i] + (tw.to[i] - tw.from[i]) * f;
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.done; });

  // Timelines of the clips on the screen, each at its own rate.
  clipScratch_.assign(clips_.begin(), clips_.end());
  for (auto& w : clipScratch_) {
    auto obj = w.lock();
    if (!obj || !obj->onStage()) continue;
    auto* clip = static_cast<Clip*>(obj.get());
    while (clip->isPlaying() && clip->nextStepAt <= now_) {
      double period = 1000.0 / clip->fps();
      clip->nextStepAt += std::max<Ms>(1, static_cast<Ms>(std::lround(period)));
      clip->advanceTimeline();
    }
  }
  std::erase_if(clips_, [](const std::weak_ptr<DisplayObject>& w) {
    auto o = w.lock();
    return !o || !o->onStage();
  });

  // Frame callbacks; one added during this frame first runs on the next.
  std::size_t n = frameCallbacks_.size();
  for (std::size_t i = 0; i < n && i < frameCallbacks_.size(); ++i) {
    if (frameCallbacks_[i].stopped) continue;
    auto owner = frameCallbacks_[i].owner.lock();
    if (!owner) {
      frameCallbacks_[i].stopped = true;
      continue;
    }
    auto fn = frameCallbacks_[i].fn;  // may stop itself (and so be swept) while it runs
    (*fn)();
  }
  std::erase_if(frameCallbacks_, [](const FrameCallback& f) { return f.stopped; });
}

bool Runtime::animating() const {
  if (std::any_of(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.done && t.duration > 0; }))
    return true;
  if (std::any_of(frameCallbacks_.begin(), frameCallbacks_.end(),
                  [](const FrameCallback& f) { return !f.stopped; }))
    return true;
  return std::any_of(clips_.begin(), clips_.end(), [](const std::weak_ptr<DisplayObject>& w) {
    auto o = w.lock();
    return o && static_cast<const Clip*>(o.get())->isPlaying() && o->onStage();
  });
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

namespace {
void bubble(DisplayObject* target, TapKind kind) {
  std::vector<std::shared_ptr<DisplayObject>> path;
  for (DisplayObject* o = target; o; o = o->parent()) path.push_back(o->shared_from_this());
  for (auto& o : path) o->dispatchTap(kind, target);
}
}  // namespace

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
  // A click is a press and a release on the same object, still on the screen.
  if (!hit || !pressed || hit != pressed.get()) return;
  bubble(hit, TapKind::Click);
}

void Runtime::pointerCancel() {
  if (observer_) observer_->pointerCancel();
  pressed_.reset();
}

// 53 random bits: the same numbers from the same seed with every standard library.
double Runtime::random() {
  return static_cast<double>(rng_() >> 11) * 0x1.0p-53;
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
  if (!wholeLayers_) wholeLayers_ = std::make_unique<LayerRouter>();
  draw(*wholeLayers_, renderer, true);
}

bool Runtime::draw(LayerRouter& r, Renderer& renderer, bool whole) {
  auto pass = [&] {
    drawTree(*stage_, r, Transform{}, 1.0, false);
    r.cached = false;
    banner_.draw(r);
    r.finish();
  };
  r.plan();
  pass();
  if (!whole && r.unchanged(renderer)) return false;
  renderer.beginFrame();
  if (r.prepare(renderer) && !whole) {
    for (const Rect& area : r.damage()) {
      // Every call that may draw into the part the renderer clips to is sent to it.
      const Rect clip = renderer.clipTo(&area);
      r.route(renderer, &clip);
      pass();
    }
    renderer.clipTo(nullptr);
  } else {
    r.route(renderer, nullptr);
    pass();
  }
  r.shown(renderer);
  return true;
}

}  // namespace rt
