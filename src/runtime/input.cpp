// The runtime's input routing: key-down events to the key listeners, held keys, the screens'
// focus keys, and pointer presses and releases to what they land on.

#include <algorithm>

#include "input_observer.h"
#include "runtime.h"

namespace rt {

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

void Runtime::keyDown(int code) {
  if (observer_) observer_->keyDown(code);
  keys_->deliver(code);
}

void Runtime::keyHold(int code) {
  if (observer_) observer_->keyHold(code);
  std::erase(held_, code);
  held_.push_back(code);
  keys_->deliver(code);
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

}  // namespace rt
