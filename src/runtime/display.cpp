/*
 * Keeps the display tree: links between parents and children, notices of entering and leaving the
 * stage, positions and alpha combined down the tree, and tap listeners. Adding and removing
 * children change the links first and then call notifyStage(), which carries the news down the
 * subtree and runs init() the first time. Since those notices and tap handlers may change the tree
 * or the listener list while they are being walked, the walks use snapshots or look their place up
 * again. The drawing classes at the end turn their local rectangle into design coordinates and
 * hand it to the renderer.
 */
#include "display.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runtime.h"

namespace rt {

DisplayObject::DisplayObject(Runtime& runtime) : rt_(runtime) {}

DisplayObject::~DisplayObject() {
  // A child may outlive its parent when something else owns it, and would be left with a dangling
  // parent pointer. No stage notice is sent here.
  for (auto& c : children_) c->parent_ = nullptr;
}

void DisplayObject::addChild(const std::shared_ptr<DisplayObject>& child) {
  // addChildAt() takes the child out before it counts positions, so a child already here has one
  // place fewer: with three children, moving one to the top means index 2, not 3.
  addChildAt(child, children_.size() - (child && child->parent_ == this ? 1 : 0));
}

void DisplayObject::addChildAt(const std::shared_ptr<DisplayObject>& child, std::size_t index) {
  if (!child || child.get() == this) return;
  std::shared_ptr<DisplayObject> keep = child;  // the old parent may hold the last reference
  if (child->parent_) {
    DisplayObject* old = child->parent_;
    auto it = std::find(old->children_.begin(), old->children_.end(), child);
    if (it != old->children_.end()) old->children_.erase(it);
    child->parent_ = nullptr;
    // A move within the same parent is a change of order, not a departure, so it sends no notice.
    // A change of parent on the stage sends one for leaving and, below, one for arriving.
    if (old != this && child->staged_) child->notifyStage(false);
  }
  // Clamped only now, since both the removal and the code run by the leaving notice can change the
  // number of children.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->parent_ = this;
  // The child is linked before it is told, so its init() can already reach its parent and the
  // stage.
  if (const bool staged = onStage(); staged != keep->staged_) keep->notifyStage(staged);
}

void DisplayObject::removeChild(const DisplayObject* child) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  std::shared_ptr<DisplayObject> keep = *it;  // survives until its stage notice has run
  children_.erase(it);
  keep->parent_ = nullptr;
  if (keep->staged_) keep->notifyStage(false);
}

void DisplayObject::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

void DisplayObject::setChildIndex(const DisplayObject* child, std::size_t index) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  // This also covers moveToTop() on an object without children, whose index size() - 1 wraps round
  // to a huge number.
  if (it == children_.end()) return;
  std::shared_ptr<DisplayObject> keep = *it;
  children_.erase(it);
  // The index is a place among the remaining children. The child never leaves the stage, so no
  // notice is sent.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
}

std::ptrdiff_t DisplayObject::childIndex(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

DisplayObject* DisplayObject::getChildByName(std::string_view childName) const {
  for (const auto& c : children_)
    if (c->name == childName) return c.get();
  return nullptr;
}

std::shared_ptr<DisplayObject> DisplayObject::childNamed(std::string_view childName) const {
  for (const auto& c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

bool DisplayObject::onStage() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  // Being on the stage means that the topmost ancestor is the runtime's stage object; the stage
  // itself counts too.
  return o == &rt_.stage();
}

void DisplayObject::notifyStage(bool nowOnStage) {
  // Keep every object of the subtree alive while user code runs in the notices below.
  std::shared_ptr<DisplayObject> self = shared_from_this();
  // Set before any user code runs, so that a tree change made in a notice compares against the new
  // state and does not announce it twice.
  staged_ = nowOnStage;
  onStageChanged(nowOnStage);
  // onStageChanged() runs on each change, init() just once in the object's life, and a parent's
  // init() before those of its children.
  if (nowOnStage && !initialized_) {
    initialized_ = true;
    init();
  }
  // A set-up may add or remove children: walk a snapshot, and only those still ours. Small
  // subtrees (a sprite and its picture) are snapshotted on the stack, so that putting one on the
  // screen or taking it off allocates nothing.
  if (children_.empty()) return;  // a picture: what timelines put on and take off most
  constexpr std::size_t kInline = 8;
  auto visit = [this](const std::shared_ptr<DisplayObject>& c) {
    // A child that init() added has been told by addChildAt() already and is skipped. staged_ is
    // read afresh each time, so if a notice took this object off again, the remaining children are
    // not told it is on.
    if (c->parent_ == this && c->staged_ != staged_) c->notifyStage(staged_);
  };
  if (children_.size() <= kInline) {
    std::array<std::shared_ptr<DisplayObject>, kInline> snapshot;
    const std::size_t n = children_.size();
    std::copy(children_.begin(), children_.end(), snapshot.begin());
    for (std::size_t i = 0; i < n; ++i) visit(snapshot[i]);
  } else {
    std::vector<std::shared_ptr<DisplayObject>> snapshot = children_;
    for (const auto& c : snapshot) visit(c);
  }
}

Transform DisplayObject::globalTransform() const {
  // From the top down, by recursion rather than a list: hit tests run every frame.
  const Transform above = parent_ ? parent_->globalTransform() : Transform{};
  return above.then(x, y, scaleX, scaleY);
}

double DisplayObject::globalAlpha() const {
  double a = 1;
  // Alphas multiply up to the root: 0.5 inside a parent at 0.5 gives 0.25.
  for (const DisplayObject* o = this; o; o = o->parent_) a *= o->alpha;
  return a;
}

bool DisplayObject::reallyVisible() const {
  for (const DisplayObject* o = this; o; o = o->parent_)
    if (!o->visible) return false;
  return true;
}

namespace {
// `any` tells whether `out` holds a real rectangle yet. Uniting with the empty starting one would
// stretch the bounds to the coordinate origin.
void accumulate(const DisplayObject& o, const Transform& t, Rect& out, bool& any) {
  if (o.hasContent()) {
    Rect r = t.apply(o.contentRect());
    out = any ? out.united(r) : r;
    any = true;
  }
  for (const auto& c : o.children()) accumulate(*c, t.then(c->x, c->y, c->scaleX, c->scaleY), out, any);
}
}  // namespace

Rect DisplayObject::bounds() const {
  Transform t = globalTransform();
  Rect r;
  bool any = false;
  accumulate(*this, t, r, any);
  if (!any) return {t.tx, t.ty, 0, 0};
  return r;
}

bool DisplayObject::hitsContent(double px, double py) const {
  return hasContent() && contentRect().contains(px, py);
}

void DisplayObject::draw(Renderer&, const Transform&, double) const {}

void DisplayObject::prepare(Renderer& renderer, const Transform& t) const {
  // Skips children that would not show. The object's own visibility is not looked at here, so that
  // check falls to the caller, as in Clip::prepareFrame().
  for (const auto& c : children_)
    if (c->visible && c->alpha > 0) c->prepare(renderer, t.then(c->x, c->y, c->scaleX, c->scaleY));
}

TapListener DisplayObject::listen(TapKind kind, std::weak_ptr<const void> owner, bool owned,
                                  TapHandler handler) {
  // Ids start at 1 and are not reused within an object, so 0 can stand for no listener and a stale
  // handle cannot match a newer one.
  const std::uint64_t id = nextListenerId_++;
  // `owned` is stored apart because an empty weak pointer looks the same as one whose owner has
  // died: the first must be heard, the second must not.
  listeners_.push_back({kind, id, std::move(handler), std::move(owner), owned});
  return TapListener(weak_from_this(), id, kind);
}

TapListener DisplayObject::on(TapKind kind, TapHandler handler) {
  return listen(kind, {}, false, std::move(handler));
}

TapListener DisplayObject::on(TapKind kind, std::weak_ptr<const void> owner, TapHandler handler) {
  return listen(kind, std::move(owner), true, std::move(handler));
}

void DisplayObject::arm(TapListener& listener, TapKind kind, TapHandler handler) {
  // When already armed, the handler passed in is dropped and the earlier one stays, with whatever
  // it captured.
  if (listener.object() == this && listener.kind() == kind) return;
  listener = on(kind, std::move(handler));
}

void DisplayObject::arm(TapListener& listener, TapKind kind, std::weak_ptr<const void> owner,
                        TapHandler handler) {
  if (listener.object() == this && listener.kind() == kind) return;
  listener = on(kind, std::move(owner), std::move(handler));
}

void DisplayObject::off(TapListener& listener) {
  if (listener.object() == this) listener.reset();
}

bool DisplayObject::armed(TapKind kind) const {
  // Looks at the kind alone: a listener whose owner has died still counts until it is dropped.
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.kind == kind; });
}

bool DisplayObject::holdsListener(std::uint64_t id) const {
  return id != 0 &&
         std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; });
}

void DisplayObject::dropListener(std::uint64_t id) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; });
  if (it == listeners_.end()) return;
  TapHandler handler = std::move(it->handler);  // what it holds goes once the list is whole again
  listeners_.erase(it);
}

void DisplayObject::dispatchTap(TapKind kind, DisplayObject* target) {
  // A handler may disarm others or itself, or arm new ones: the listeners armed before the tap
  // are heard in turn, the next one looked up again after each (ids only grow), so nothing is
  // held across a handler and nothing is allocated.
  const std::uint64_t armedBefore = nextListenerId_;
  // With ids 1, 2 and 3 armed, armedBefore is 4. If handler 1 disarms 2 and arms a new one as 4,
  // the search goes on to 3 and stops; 4 waits for the next tap.
  std::uint64_t last = 0;
  for (;;) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
      return l.id > last && l.id < armedBefore && l.kind == kind;
    });
    if (it == listeners_.end()) break;
    // Moved on before the owner check below: otherwise `continue` would find the same ownerless
    // listener for ever.
    last = it->id;
    const auto owner = it->owner.lock();
    if (it->owned && !owner) continue;
    TapHandler h = it->handler;  // the handler may disarm itself while it runs
    h(TapEvent{target, this});
  }
}

Bitmap::Bitmap(Runtime& runtime, std::string img, double w, double h)
    : DisplayObject(runtime), image(std::move(img)), width(w), height(h) {}

void Bitmap::draw(Renderer& renderer, const Transform& t, double a) const {
  renderer.drawImage(image, t.apply(contentRect()), a);
}

void Bitmap::prepare(Renderer& renderer, const Transform& t) const {
  renderer.prepareImage(image, t.apply(contentRect()));
  DisplayObject::prepare(renderer, t);
}

Box::Box(Runtime& runtime, double w, double h) : DisplayObject(runtime), width(w), height(h) {}

void Box::draw(Renderer& renderer, const Transform& t, double a) const {
  // A box without a fill draws nothing but keeps its rectangle for bounds and hit tests.
  if (fill) renderer.fillRect(t.apply(contentRect()), *fill, a);
}

TextField::TextField(Runtime& runtime, double w, double h) : DisplayObject(runtime), width(w), height(h) {}

void TextField::draw(Renderer& renderer, const Transform& t, double a) const {
  TextDraw d;
  // The text and format are passed by pointer, not copied, so `d` is good only while this field
  // lives.
  d.text = &text;
  d.format = &format;
  d.box = t.apply(contentRect());
  d.scaleX = t.sx;
  d.scaleY = t.sy;
  d.border = border;
  d.borderColor = borderColor;
  d.background = background;
  d.backgroundColor = backgroundColor;
  d.wordWrap = wordWrap;
  // The indent is a width, so a mirrored field must not make it negative: 10 at a scale of -1.5
  // gives 15.
  d.indent = indent * std::abs(t.sx);
  d.alpha = a;
  renderer.drawText(d);
}

}  // namespace rt
