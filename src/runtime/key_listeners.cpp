#include "key_listeners.h"

#include <algorithm>

namespace rt {

KeyListener KeyListeners::add(std::weak_ptr<const void> owner, std::function<void(int)> fn) {
  const std::uint64_t id = nextId_++;
  (depth_ > 0 ? added_ : slots_).push_back({id, std::move(owner), std::move(fn), true});
  return KeyListener(weak_from_this(), id);
}

void KeyListeners::arm(KeyListener& listener, std::weak_ptr<const void> owner, std::function<void(int)> fn) {
  if (listener.holder() == this) return;
  listener = add(std::move(owner), std::move(fn));
}

void KeyListeners::deliver(int code) {
  // A listener may disarm itself or others (they are only marked) or arm new ones (they wait
  // until this key is handled): the slots neither move nor change while one runs.
  ++depth_;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& l = slots_[i];
    if (!l.live) continue;
    const auto owner = l.owner.lock();
    if (!owner) {
      l.live = false;
      continue;
    }
    l.fn(code);
  }
  if (depth_ > 1) {
    --depth_;
    return;
  }
  // The callables of the disarmed ones go first, one at a time, while a listener that one of
  // them let go of can still only be marked; then their slots, with nothing of theirs left.
  for (Slot& l : slots_) {
    if (l.live || !l.fn) continue;
    std::function<void(int)> gone = std::move(l.fn);
    l.fn = nullptr;
  }
  --depth_;
  std::erase_if(slots_, [](const Slot& l) { return !l.live; });
  for (Slot& l : added_)
    if (l.live) slots_.push_back(std::move(l));
  added_.clear();
}

void KeyListeners::clear() {
  // What the callables hold may disarm listeners as it goes: it finds the lists empty.
  std::vector<Slot> slots = std::move(slots_), added = std::move(added_);
  slots_.clear();
  added_.clear();
}

bool KeyListeners::holdsListener(std::uint64_t id) const {
  auto armed = [id](const Slot& l) { return l.live && l.id == id; };
  return id != 0 && (std::any_of(slots_.begin(), slots_.end(), armed) ||
                     std::any_of(added_.begin(), added_.end(), armed));
}

void KeyListeners::dropListener(std::uint64_t id) {
  if (id == 0) return;
  auto at = [id](const Slot& l) { return l.id == id; };
  if (auto it = std::find_if(added_.begin(), added_.end(), at); it != added_.end()) {
    std::function<void(int)> fn = std::move(it->fn);  // let go of once its slot is gone
    added_.erase(it);
    return;
  }
  auto it = std::find_if(slots_.begin(), slots_.end(), at);
  if (it == slots_.end()) return;
  if (depth_ > 0) {
    it->live = false;
    it->owner.reset();  // the one running holds its owner itself
    return;
  }
  std::function<void(int)> fn = std::move(it->fn);
  slots_.erase(it);
}

}  // namespace rt
