#pragma once

// The runtime: one virtual clock in milliseconds that drives delayed calls, tweens, frame
// callbacks and clip timelines, and the routing of keys and the pointer to the display tree.
// It holds the services (files, the storage permission, the banner, the event log) that game
// code reaches through it; each has a header of its own. Game code talks only to the runtime.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "assets.h"
#include "backend.h"
#include "banner.h"
#include "clock.h"
#include "display.h"
#include "files.h"
#include "key_listeners.h"
#include "options.h"
#include "permission.h"

namespace rt {

class DrawPlanner;
class EventLog;
class InputObserver;

enum class TweenProp { X, Y, Alpha, ScaleX, ScaleY };
struct TweenTarget {
  TweenProp prop;
  double value;
};

class Runtime {
 public:
  static constexpr double kDesignWidth = 800;
  static constexpr double kDesignHeight = 500;
  static constexpr int kFrameRate = 60;

  Runtime(const AssetLibrary& assets, Options options, AudioBackend& audio, FileBackend& storage);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const AssetLibrary& assets() const { return assets_; }
  const Options& options() const { return options_; }
  Ms now() const { return now_; }

  // The stage: the root of the display tree. The app's root object is its child.
  DisplayObject& stage() { return *stage_; }
  void setRoot(const std::shared_ptr<DisplayObject>& root);
  DisplayObject* root() const { return root_.get(); }

  // Runs `fn` once after `delay` ms, unless `owner` is gone by then.
  void after(std::weak_ptr<const void> owner, Ms delay, std::function<void()> fn);
  // A callback run on every display frame until stopped or its owner is gone.
  using FrameId = std::uint64_t;
  FrameId onEnterFrame(std::weak_ptr<const void> owner, std::function<void()> fn);
  void stopEnterFrame(FrameId id);

  // Moves properties of `target` to the given values over `seconds` (eased out, quadratic),
  // then runs `onComplete`. A new tween of a property that a running tween of the same object
  // is moving ends that running tween; its completion does not run.
  void tween(const std::shared_ptr<DisplayObject>& target, double seconds,
             std::initializer_list<TweenTarget> to, std::function<void()> onComplete = {});
  bool tweening(const DisplayObject* target) const;
  static double ease(double t) { return 1 - (1 - t) * (1 - t); }

  // Runs, in time order, all work due within the next `ms` milliseconds (ties in the order
  // scheduled; frames after the other work of the same millisecond). Frames in which nothing
  // would happen (see animating()) pass at once, so a long wait with nothing scheduled costs
  // nothing. The clock never goes past kClockLimit.
  void advance(Ms ms);
  static constexpr Ms kClockLimit = Ms{1} << 52;  // about 142,000 years

  // Whether anything changes from one display frame to the next by itself: a running tween, a
  // frame callback, a timeline playing on the screen.
  bool animating() const;
  // Virtual time (ms, exact) at which something is next due to happen by itself: the next
  // delayed call, or the next display frame while animating if that is sooner; infinity when
  // nothing is.
  double nextDue() const;
  // The same, but while animating the next display frame even where a call falls due before
  // it (the call runs as the clock reaches that frame): what a loop presenting at the
  // display's pace waits for.
  double nextFrameDue() const;
  // Virtual time (ms, exact) of display frame `n` (the runtime runs it at the whole ms below).
  static double frameTime(std::uint64_t n) { return static_cast<double>(n) * 1000.0 / kFrameRate; }

  // Input. Pointer positions are in design coordinates.
  // A key-down event of the whole app; the key does not count as held after it.
  void keyDown(int code);
  // The same for a key that stays down until keyUp(code): a held key, which a figure may walk
  // on at each of its re-arms. Pressing a held key again changes nothing of its hold.
  void keyHold(int code);
  void keyUp(int code);
  // The window lost the focus: no key counts as held any more, and the pointer is cancelled.
  void releaseAll();
  bool keyHeld(int code) const;
  // Of the held keys among `codes`, the one pressed last; 0 when none is held.
  int lastHeld(std::initializer_list<int> codes) const;
  // A key for the keyboard focus of the screens, which a window sends for each arrow, Enter and
  // Space besides the key-down itself; heard by one listener, while its owner lives. Kept apart
  // from key-down events so that the automation driver's `key` means what it always did.
  void focusKey(int code);
  void onFocusKey(std::weak_ptr<const void> owner, std::function<void(int)> fn);
  void pointerDown(double px, double py);
  void pointerUp(double px, double py);
  void pointerCancel();  // the system took the touch away: no click follows
  // What the pointer went down on and still holds down (a press not yet released or
  // cancelled), while it is on the screen; null otherwise.
  DisplayObject* pressedObject() const;
  DisplayObject* hitTest(double px, double py) const;
  // Whether a tap at the centre of `o` would reach it (it, or a part of it, lies on top there).
  bool reachable(const DisplayObject& o) const;
  // A tap on `target` as a finger on it would make one: its press, then its click, each heard
  // by it and its ancestors. Not an input: the keys that asked for it are what is recorded.
  void tapObject(DisplayObject& target);
  // At most one observer; null detaches it. It must outlive its attachment.
  void setInputObserver(InputObserver* observer) { observer_ = observer; }
  // Key-down listeners of the whole app (key_listeners.h): each is held by the handle that
  // comes back, and called only while its owner lives.
  [[nodiscard]] KeyListener addKeyListener(std::weak_ptr<const void> owner, std::function<void(int)> fn) {
    return keys_->add(std::move(owner), std::move(fn));
  }
  // Arms `listener` unless it is armed already: arming an armed listener changes nothing.
  void armKeyListener(KeyListener& listener, std::weak_ptr<const void> owner, std::function<void(int)> fn) {
    keys_->arm(listener, std::move(owner), std::move(fn));
  }
  // Disarming one that is not armed does nothing.
  void removeKeyListener(KeyListener& listener) { listener.reset(); }

  // Services.
  EventLog& log() { return *log_; }
  Files& files() { return files_; }
  Permission& permission() { return permission_; }
  BannerService& banner() { return banner_; }
  AudioBackend& audio() { return audio_; }
  double random();  // uniform in [0, 1)
  void exit();
  bool exitRequested() const { return exit_; }
  // One line on standard error, "gravok: " and `line`: for a fault the player should know of
  // that does not stop the game.
  void warn(const std::string& line);

  // Drawing. Objects with cacheAsBitmap are drawn through the renderer's layers; drawing that
  // lies wholly off the stage is left out. Each frame is planned from the whole tree and
  // compared with the last one drawn through `renderer`, so no change to what anything draws
  // can go unseen and nobody has to ask for a redraw: when the renderer still shows that last
  // frame (Renderer::showsLastFrame) and not one drawing call differs, nothing is drawn and
  // false comes back (there is nothing to present). Otherwise the frame is drawn, whole or,
  // where the renderer keeps its picture, only the parts that changed.
  bool render(Renderer& renderer);
  // Between frames: asks `renderer` to make ahead the pictures that the next timeline steps of
  // the clips playing on the screen bring on (an animation's next picture, a blast's).
  // The pictures kept ready (keepReady) are counted as used, so that none is dropped, and
  // those not made yet the renderer may make aside (Renderer::makeAside). What a tween is
  // fading in from nothing (a level just built) the renderer may begin making
  // (Renderer::comingImage): the fade's next frame, its first to show it, would make it all.
  // The pictures at the labels of the clips on the screen, where their code may send them at
  // any step (a figure turning at a key, a walker at a crossing), it may make beside the frames
  // (Renderer::likelyImage), a few at a time.
  void prepareAhead(Renderer& renderer) const;
  // A screen that will come in with a fade (or a backdrop that one will show through) has the
  // pictures of its subtree made while the screen is still and kept while `o` stays in the
  // tree, shown or not: otherwise the fade's first frame makes them, tens of milliseconds late.
  // The pictures are those `o` would draw where it stands, visible and at full alpha itself.
  void keepReady(const std::shared_ptr<const DisplayObject>& o, bool ready);
  // The same for a stand-in that is in no tree: what a screen not built yet will show from its
  // first frame, as a child of `under` would draw it, kept while both are held and `under`
  // stands on the stage. Dropped with keepReady(o, false).
  void keepReadyAs(const std::shared_ptr<const DisplayObject>& o,
                   const std::shared_ptr<const DisplayObject>& under);
  // What code may bring on at any step, in no tree until then (a bomb laid at a key, its
  // blast): its pictures, as a child of `under` would draw them, are made beside the frames
  // as the labels' are, while both are held and `under` stands on the stage. Dropped with
  // keepReady(o, false).
  void keepLikelyAs(const std::shared_ptr<const DisplayObject>& o,
                    const std::shared_ptr<const DisplayObject>& under);
  // Makes one picture of those kept ready that `renderer` lacks; false when it lacks none.
  // Then begins a few of those code may bring on (keepLikelyAs); false when none is left.
  bool makeReady(Renderer& renderer) const;
  // The whole frame, whatever the renderer showed before, and without touching what render()
  // remembers of its renderer: for screenshots and for checking what a window shows.
  void renderWhole(Renderer& renderer);
  // The same, by a planner that goes with it: for a frame seen once, before any is drawn.
  void renderOnce(Renderer& renderer);

  // Paused: the clock stands still (the window is hidden); the caller simply stops advancing.
 private:
  friend class Clip;
  friend class DisplayObject;
  struct Entry {
    Ms at;
    std::uint64_t seq;
    std::weak_ptr<const void> owner;
    std::function<void()> fn;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.at != b.at ? a.at > b.at : a.seq > b.seq;
    }
  };
  struct FrameCallback {
    FrameId id;
    std::weak_ptr<const void> owner;
    // On the heap, so that it stays where it is while it runs (a callback added meanwhile may
    // move the list; one stopped is only swept after the frame).
    std::unique_ptr<const std::function<void()>> fn;
    bool stopped = false;
  };
  // Each property at most once, so a tween needs no storage of its own beyond this.
  static constexpr std::size_t kTweenProps = 5;
  struct Tween {
    std::uint64_t id;
    std::weak_ptr<DisplayObject> target;
    DisplayObject* object = nullptr;  // the target, valid while `target` has not expired
    std::array<TweenProp, kTweenProps> props{};
    std::array<double, kTweenProps> from{}, to{};
    std::size_t count = 0;
    Ms start, duration;
    std::function<void()> onComplete;
    bool done = false;
  };
  void runFrame();
  void stepTweens();  // tweens.cpp
  bool draw(DrawPlanner& planner, Renderer& renderer, bool whole);
  void finishTween(std::uint64_t id);
  // The clips' bookkeeping, from Clip: put on the screen, set playing, taken off it, destroyed.
  void registerClip(Clip* clip);
  void clipPlays(Clip* clip);
  void clipLeftStage(Clip* clip);
  void forgetClip(Clip* clip);
  void unlistClip(Clip* clip);
  // A clip with labels on the screen or off it, or destroyed (onStage false).
  void clipWithLabels(Clip* clip, bool onStage);
  void stepClips();
  static double& prop(DisplayObject& o, TweenProp p);

  const AssetLibrary& assets_;
  Options options_;
  AudioBackend& audio_;
  Ms now_ = 0;
  std::uint64_t seq_ = 0;
  std::uint64_t frameCount_ = 0;
  std::vector<Entry> queue_;  // a heap ordered by Later
  std::vector<FrameCallback> frameCallbacks_;
  FrameId nextFrameId_ = 1;
  std::vector<Tween> tweens_;
  std::uint64_t nextTweenId_ = 1;
  // A clip is listed from when it comes on the screen until a frame finds it off it (a clip that
  // comes back before that keeps its place); listed clips step in the order they were listed.
  // Only the playing ones need work per frame, so only they are kept in a list, in that order
  // (one stopped meanwhile leaves it at the next frame), with those that left the screen since
  // the last frame: no frame looks at the others.
  std::uint64_t nextClipSeq_ = 1;
  std::vector<Clip*> playingClips_;
  struct Ready {
    std::weak_ptr<const DisplayObject> object;
    std::weak_ptr<const DisplayObject> under;  // a stand-in's (keepReadyAs)
    bool standIn = false;
    bool likely = false;  // keepLikelyAs's
  };
  std::vector<Ready> ready_;  // keepReady's, in the order asked
  std::vector<Clip*> leftClips_;
  // Clips on the screen whose code may send them to a label at any step (a figure turning).
  std::vector<Clip*> labelledClips_;
  // Plans each frame's drawing (draw_planner.h); kept to reuse its storage.
  std::unique_ptr<DrawPlanner> layers_;
  std::unique_ptr<DrawPlanner> wholeLayers_;  // renderWhole()'s, so that it forgets nothing of render()'s
  std::shared_ptr<KeyListeners> keys_ = std::make_shared<KeyListeners>();
  std::vector<int> held_;  // held keys, in the order pressed
  std::weak_ptr<const void> focusOwner_;
  std::function<void(int)> focusListener_;
  std::weak_ptr<DisplayObject> pressed_;
  std::unique_ptr<EventLog> log_;  // event_log.h, which the game does not include
  Files files_;
  Permission permission_;
  BannerService banner_;
  std::mt19937_64 rng_;
  InputObserver* observer_ = nullptr;
  bool exit_ = false;
  std::shared_ptr<DisplayObject> stage_;
  std::shared_ptr<DisplayObject> root_;
};

}  // namespace rt
