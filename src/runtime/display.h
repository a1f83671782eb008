#pragma once

// The display tree: objects with a position, scale, alpha and visibility, ordered children,
// names, tap listeners and the one-time set-up when an object first stands on the screen.
//
// Ownership: a parent owns its children (shared_ptr); game objects may also hold their
// children in fields. An object leaves the screen when it is removed from its parent; it is
// destroyed when the last owner lets go. Everything scheduled on an object (delayed calls,
// timers, tweens, frame callbacks, timelines, listeners) is tied to its life: once it is
// destroyed nothing of it runs. Leaving the screen cancels nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets.h"
#include "backend.h"
#include "geometry.h"
#include "listener_handle.h"

namespace rt {

class Runtime;
class DisplayObject;
class Fields;  // fields.h

enum class TapKind { Press, Click };

struct TapEvent {
  DisplayObject* target = nullptr;         // the object that was tapped (innermost that takes taps)
  DisplayObject* currentTarget = nullptr;  // the object whose listener runs
};

using TapHandler = std::function<void(const TapEvent&)>;

// A tap listener armed on a display object (listener_handle.h).
class TapListener : public ListenerHandle<DisplayObject> {
 public:
  TapListener() = default;
  // The object it is armed on; null when it is not armed.
  DisplayObject* object() const { return holder(); }
  TapKind kind() const { return kind_; }

 private:
  friend class DisplayObject;
  TapListener(std::weak_ptr<DisplayObject> object, std::uint64_t id, TapKind kind)
      : ListenerHandle(std::move(object), id), kind_(kind) {}
  TapKind kind_ = TapKind::Click;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  explicit DisplayObject(Runtime& runtime);
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  std::string name;
  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;   // may be the target of a tap
  bool mouseChildren = true;  // false: a tap on a child has this object as its target
  // With both false the object and its children let taps through to what lies beneath.
  // Drawn, with everything below it, from a picture the renderer keeps and makes again only when
  // what it draws changes: for parts that stand still, such as a board of tiles. Objects that
  // follow one another in drawing order and all have it share one picture; anything else drawn
  // between them splits it. What the picture shows is always what drawing them would show.
  bool cacheAsBitmap = false;

  Runtime& runtime() const { return rt_; }
  DisplayObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  std::size_t numChildren() const { return children_.size(); }

  // Adds on top (or at `index`). A child that has another parent is taken from it first.
  void addChild(const std::shared_ptr<DisplayObject>& child);
  void addChildAt(const std::shared_ptr<DisplayObject>& child, std::size_t index);
  // Removing an object that is not a child does nothing.
  void removeChild(const DisplayObject* child);
  void removeFromParent();
  void setChildIndex(const DisplayObject* child, std::size_t index);
  void moveToTop(const DisplayObject* child) { setChildIndex(child, children_.size() - 1); }
  void moveToBottom(const DisplayObject* child) { setChildIndex(child, 0); }
  std::ptrdiff_t childIndex(const DisplayObject* child) const;
  DisplayObject* getChildByName(std::string_view childName) const;
  std::shared_ptr<DisplayObject> childNamed(std::string_view childName) const;
  template <class T>
  std::shared_ptr<T> child(std::string_view childName) const {
    return std::dynamic_pointer_cast<T>(childNamed(childName));
  }

  bool onStage() const;
  bool initialized() const { return initialized_; }

  // Bounds on screen in design coordinates (relative to the topmost ancestor when the
  // object is not on the screen), including hidden children: visibility and alpha are
  // ignored. An object with no content has an empty rect at its origin.
  Rect bounds() const;
  bool hitTestObject(const DisplayObject& other) const { return bounds().overlaps(other.bounds()); }
  Transform globalTransform() const;
  double globalAlpha() const;
  bool reallyVisible() const;  // visible, and so is every ancestor

  // Tap listeners (the object must be owned by a shared_ptr, as every display object is). Each
  // arming is a listener of its own, held by the handle that comes back; those of one kind are
  // heard in the order they were armed.
  [[nodiscard]] TapListener on(TapKind kind, TapHandler handler);
  // The same, heard only while `owner` lives too (and it lives on while its handler runs).
  [[nodiscard]] TapListener on(TapKind kind, std::weak_ptr<const void> owner, TapHandler handler);
  // Arms `listener` here for `kind` unless it is armed here for that kind already: arming an
  // armed listener changes nothing, not even its turn. One armed elsewhere is disarmed first.
  void arm(TapListener& listener, TapKind kind, TapHandler handler);
  void arm(TapListener& listener, TapKind kind, std::weak_ptr<const void> owner, TapHandler handler);
  // Disarms `listener` when it is armed here; disarming one that is not armed does nothing.
  void off(TapListener& listener);
  // Whether any listener of `kind` is armed here.
  bool armed(TapKind kind) const;
  bool hasTapListeners() const { return !listeners_.empty(); }

  // Class or asset name shown by `dump`.
  virtual std::string className() const { return "Sprite"; }
  // Public fields for `dump` and PATH lookups.
  virtual void reflect(Fields&) {}
  // Text shown by `dump` (text fields only).
  virtual const std::string* textContent() const { return nullptr; }

  // Content of this object itself (not its children), in local coordinates.
  virtual bool hasContent() const { return false; }
  virtual Rect contentRect() const { return {}; }
  // Whether a pointer at local (px, py) lands on this object's own content.
  virtual bool hitsContent(double px, double py) const;
  virtual void draw(Renderer& renderer, const Transform& t, double alpha) const;
  // Asks `renderer` to make ahead the pictures this object and its children would draw at `t`.
  virtual void prepare(Renderer& renderer, const Transform& t) const;

  // Called by the runtime when the tapped object is dispatched.
  void dispatchTap(TapKind kind, DisplayObject* target);

 protected:
  // The set-up, run once when the object first stands on the screen.
  virtual void init() {}
  // Lets a subclass see the moment it is put on or taken off the screen.
  virtual void onStageChanged(bool) {}
  // Room for `n` children, so that a timeline changing its pictures never allocates.
  void reserveChildren(std::size_t n) { children_.reserve(n); }
  Runtime& rt_;

 private:
  friend class Runtime;
  friend class ListenerHandle<DisplayObject>;
  void notifyStage(bool nowOnStage);
  TapListener listen(TapKind kind, std::weak_ptr<const void> owner, bool owned, TapHandler handler);
  bool holdsListener(std::uint64_t id) const;
  void dropListener(std::uint64_t id);
  struct Listener {
    TapKind kind;
    std::uint64_t id;  // grows with each arming, so the list is in arming order
    TapHandler handler;
    std::weak_ptr<const void> owner;
    bool owned = false;  // heard only while `owner` lives
  };
  DisplayObject* parent_ = nullptr;
  std::vector<std::shared_ptr<DisplayObject>> children_;
  std::vector<Listener> listeners_;
  std::uint64_t nextListenerId_ = 1;
  bool initialized_ = false;
  bool staged_ = false;
};

// A picture: an SVG file of assets/art drawn to fill w x h.
class Bitmap : public DisplayObject {
 public:
  Bitmap(Runtime& runtime, std::string image, double w, double h);
  std::string image;
  double width, height;
  std::string className() const override { return "Bitmap"; }
  bool hasContent() const override { return true; }
  Rect contentRect() const override { return {0, 0, width, height}; }
  void draw(Renderer& renderer, const Transform& t, double alpha) const override;
  void prepare(Renderer& renderer, const Transform& t) const override;
};

// A rectangle: invisible (collision points and hit areas) unless it has a fill colour, which
// costs no picture at all (a veil over a whole screen). It never takes taps by itself.
class Box : public DisplayObject {
 public:
  Box(Runtime& runtime, double w, double h);
  double width, height;
  bool tappable = false;  // a hit area that takes taps
  std::optional<Color> fill;
  std::string className() const override { return "Box"; }
  bool hasContent() const override { return true; }
  Rect contentRect() const override { return {0, 0, width, height}; }
  bool hitsContent(double px, double py) const override { return tappable && contentRect().contains(px, py); }
  void draw(Renderer& renderer, const Transform& t, double alpha) const override;
};

class TextField : public DisplayObject {
 public:
  TextField(Runtime& runtime, double w, double h);
  std::string text;
  TextFormat format;
  double width, height;
  bool border = false, background = false, wordWrap = false;
  // Room kept clear at the left of the box (for a picture the field's own child shows there):
  // the text is laid out in the rest.
  double indent = 0;
  Color borderColor{0, 0, 0, 255};
  Color backgroundColor{255, 255, 255, 255};
  std::string className() const override { return "TextField"; }
  const std::string* textContent() const override { return &text; }
  bool hasContent() const override { return true; }
  Rect contentRect() const override { return {0, 0, width, height}; }
  void draw(Renderer& renderer, const Transform& t, double alpha) const override;
};

// A clip with a timeline of numbered frames (from 1), labels, stop frames, frame scripts and
// children present on ranges of frames, built from its clip file.
class Clip : public DisplayObject {
 public:
  Clip(Runtime& runtime, const std::string& cls);
  ~Clip() override;

  std::string className() const override { return cls_; }
  int currentFrame() const { return frame_; }
  int totalFrames() const { return def_->frames; }
  double fps() const { return def_->fps; }
  bool isPlaying() const { return playing_; }
  int frameOfLabel(std::string_view label) const;  // 0 when there is no such label

  void gotoAndStop(int frame);
  void gotoAndStop(std::string_view label) { gotoAndStop(frameOfLabel(label)); }
  void gotoAndPlay(int frame);
  void gotoAndPlay(std::string_view label) { gotoAndPlay(frameOfLabel(label)); }
  void play();
  // The runtime drops a stopped clip from its list of playing ones at its next frame.
  void stop() { playing_ = false; }
  // Runs `script` each time the timeline enters `frame` (by playing or by a goto).
  void addFrameScript(int frame, std::function<void()> script);

  // One timeline step, called by the runtime at the clip's own rate while it is on the screen.
  void advanceTimeline();
  // Asks `renderer` to make ahead the pictures that the next timeline step brings on.
  void prepareNextFrame(Renderer& renderer) const;
  // The same for the frames of its labels, where its code may send it at any step.
  void prepareLabels(Renderer& renderer) const;
  // Virtual time (ms) at which the next timeline step is due.
  long long nextStepAt = 0;

 protected:
  void onStageChanged(bool nowOnStage) override;

 private:
  friend class Runtime;
  void enterFrame(int frame);
  void prepareFrame(Renderer& renderer, int frame) const;
  void syncTimelineChildren();
  struct TimelineChild {
    std::shared_ptr<DisplayObject> object;
    int from, to;
  };
  std::string cls_;
  const ClipDef* def_;
  std::vector<TimelineChild> timeline_;
  std::vector<std::pair<int, std::shared_ptr<const std::function<void()>>>> scripts_;
  int frame_ = 1;
  bool playing_ = false;
  // The runtime's bookkeeping (runtime.h): the clip's place in the order clips step in (0 while
  // the runtime does not list it), and whether it is in the runtime's lists of playing clips and
  // of clips that left the screen since the last frame.
  std::uint64_t listedSeq_ = 0;
  bool inPlaying_ = false;
  bool leftPending_ = false;
  bool inLabelled_ = false;  // in the runtime's list of clips with labels on the screen
};

// Builds the display object of one child definition (used by clips and containers).
std::shared_ptr<DisplayObject> buildChild(Runtime& runtime, const ChildDef& def);

}  // namespace rt
