#include "runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "draw_planner.h"
#include "event_log.h"
#include "input_observer.h"

namespace rt {

namespace {
// The stage never draws itself; it only holds the app's root.
class Stage final : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  std::string className() const override { return "Stage"; }
};

}  // namespace

Runtime::Runtime(const AssetLibrary& assets, Options options, AudioBackend& audio, FileBackend& storage)
    : assets_(assets),
      options_(std::move(options)),
      audio_(audio),
      log_(std::make_unique<EventLog>(now_)),
      files_(options_.documents, *log_, storage),
      permission_(*log_, options_.permission),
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
  for (Clip* c : labelledClips_) c->inLabelled_ = false;
  playingClips_.clear();
  leftClips_.clear();
  labelledClips_.clear();
  // Drop scheduled work before the objects it refers to.
  queue_.clear();
  frameCallbacks_.clear();
  tweens_.clear();
  keys_->clear();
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

void Runtime::clipWithLabels(Clip* clip, bool onStage) {
  if (onStage == clip->inLabelled_) return;
  clip->inLabelled_ = onStage;
  if (onStage)
    labelledClips_.push_back(clip);
  else
    std::erase(labelledClips_, clip);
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

namespace {

// What a walk of prepare() asks for, sent on as a renderer's keepImage(); of the pictures it
// does not hold, the first is made (Make), the renderer may make them aside (Aside), or it may
// begin each beside the frames (Begin).
class Readying final : public Renderer {
 public:
  enum class Mode { Aside, Make, Begin, Likely };
  // Pictures begun at a time in Likely mode: each must be done by the next frame's present.
  static constexpr int kLikelyAtOnce = 2;
  Readying(Renderer& target, Mode mode) : target_(target), mode_(mode) {}
  bool made() const { return done_; }

  void prepareImage(const std::string& image, const Rect& dest) override {
    if (target_.keepImage(image, dest) || done_) return;
    if (mode_ == Mode::Begin) {
      target_.comingImage(image, dest);
      return;
    }
    if (mode_ == Mode::Likely) {
      done_ = target_.likelyImage(image, dest) && ++begun_ >= kLikelyAtOnce;
      return;
    }
    if (mode_ == Mode::Aside) {
      done_ = target_.makeAside(image, dest);  // one in the making at a time
      return;
    }
    target_.prepareImage(image, dest);
    done_ = true;
  }
  void drawImage(const std::string&, const Rect&, double) override {}
  void drawText(const TextDraw&) override {}
  void fillRect(const Rect&, Color, double) override {}
  void drawMesh(const std::string&, double, double, const std::vector<MeshVertex>&, const std::vector<int>&,
                double) override {}

 private:
  Renderer& target_;
  const Mode mode_;
  bool done_ = false;
  int begun_ = 0;
};

template <class Entries>
void walkReady(const Entries& ready, Renderer& renderer, bool likely = false) {
  for (const auto& e : ready) {
    if (e.likely != likely) continue;
    const auto o = e.object.lock();
    if (!o) continue;
    if (!e.standIn) {
      if (o->onStage()) o->prepare(renderer, o->globalTransform());
    } else if (const auto u = e.under.lock(); u && u->onStage()) {
      o->prepare(renderer, u->globalTransform().then(o->x, o->y, o->scaleX, o->scaleY));
    }
  }
}

}  // namespace

void Runtime::prepareAhead(Renderer& renderer) const {
  for (const Clip* clip : playingClips_)
    if (clip->isPlaying() && clip->onStage() && clip->reallyVisible()) clip->prepareNextFrame(renderer);
  Readying keep(renderer, Readying::Mode::Aside);
  walkReady(ready_, keep);
  Readying begin(renderer, Readying::Mode::Begin);
  bool fading = false;
  for (const Tween& tw : tweens_) {
    const DisplayObject* o = tw.done || tw.target.expired() ? nullptr : tw.object;
    if (!o || !o->onStage()) continue;
    const bool alpha = std::any_of(tw.props.begin(), tw.props.begin() + static_cast<std::ptrdiff_t>(tw.count),
                                   [](TweenProp p) { return p == TweenProp::Alpha; });
    fading = fading || alpha;
    if (!alpha || o->alpha > 0 || !o->reallyVisible()) continue;
    for (std::size_t i = 0; i < tw.count; ++i)
      if (tw.props[i] == TweenProp::Alpha && tw.to[i] > 0) {
        o->prepare(begin, o->globalTransform());
        break;
      }
  }
  // Nothing likely is begun while anything fades: a screen's fade is the program's peak of
  // memory, and its first frame (the one after a tap on the level select) is yet to draw.
  if (fading) return;
  Readying likely(renderer, Readying::Mode::Likely);
  for (const Clip* clip : labelledClips_)
    if (clip->reallyVisible()) clip->prepareLabels(likely);
  walkReady(ready_, likely, true);
}

void Runtime::keepReady(const std::shared_ptr<const DisplayObject>& o, bool ready) {
  std::erase_if(ready_, [&](const Ready& r) {
    const auto held = r.object.lock();
    return !held || held == o;
  });
  if (ready && o) ready_.push_back({o, {}, false});
}

void Runtime::keepReadyAs(const std::shared_ptr<const DisplayObject>& o,
                          const std::shared_ptr<const DisplayObject>& under) {
  keepReady(o, false);
  if (o && under) ready_.push_back({o, under, true});
}

void Runtime::keepLikelyAs(const std::shared_ptr<const DisplayObject>& o,
                           const std::shared_ptr<const DisplayObject>& under) {
  keepReady(o, false);
  if (o && under) ready_.push_back({o, under, true, true});
}

bool Runtime::makeReady(Renderer& renderer) const {
  Readying make(renderer, Readying::Mode::Make);
  walkReady(ready_, make);
  if (make.made()) return true;
  // Then what code may bring on: a level waiting for its first tap shows no frame beside which
  // to begin any.
  Readying likely(renderer, Readying::Mode::Likely);
  walkReady(ready_, likely, true);
  return likely.made();
}

void Runtime::runFrame() {
  ++frameCount_;
  stepTweens();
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

double Runtime::nextFrameDue() const {
  return animating() ? frameTime(frameCount_ + 1) : nextDue();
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

// 53 random bits: the same numbers from the same seed with every standard library.
double Runtime::random() {
  return static_cast<double>(rng_() >> 11) * 0x1.0p-53;
}

void Runtime::warn(const std::string& line) {
  std::fprintf(stderr, "gravok: %s\n", line.c_str());
}

void Runtime::exit() {
  if (exit_) return;
  exit_ = true;
  log_->add({{"kind", "exit"}});
}

bool Runtime::render(Renderer& renderer) {
  return draw(*layers_, renderer, false);
}

void Runtime::renderWhole(Renderer& renderer) {
  if (!wholeLayers_) wholeLayers_ = std::make_unique<DrawPlanner>();
  draw(*wholeLayers_, renderer, true);
}

void Runtime::renderOnce(Renderer& renderer) {
  DrawPlanner planner;
  draw(planner, renderer, true);
}

bool Runtime::draw(DrawPlanner& planner, Renderer& renderer, bool whole) {
  planner.plan(*stage_, banner_);
  if (!whole && planner.unchanged(renderer)) return false;
  renderer.beginFrame();
  struct Telling {
    Renderer& to;
    ~Telling() { to.frameArt(nullptr); }
  } telling{renderer};
  renderer.frameArt(&planner);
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
