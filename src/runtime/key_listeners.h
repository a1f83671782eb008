#pragma once

// Key-down listeners of the whole app, and the handles that hold them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "listener_handle.h"

namespace rt {

class KeyListeners;

// A key-down listener (listener_handle.h), heard while its handle holds it and its owner lives.
// It may outlive the runtime, and is then simply not armed.
class KeyListener : public ListenerHandle<KeyListeners> {
 public:
  KeyListener() = default;

 private:
  friend class KeyListeners;
  KeyListener(std::weak_ptr<KeyListeners> list, std::uint64_t id) : ListenerHandle(std::move(list), id) {}
};

// The listeners hear each key in the order they were armed; one armed or disarmed while a key
// is handled counts from the next key. Arming and disarming allocate nothing once warm (a
// figure does both at every step): pass a callable small enough for std::function to hold in
// place. Made by the runtime, which holds it in a shared_ptr (the handles watch it).
class KeyListeners : public std::enable_shared_from_this<KeyListeners> {
 public:
  // A listener called only while `owner` lives (and it lives on while the call runs).
  [[nodiscard]] KeyListener add(std::weak_ptr<const void> owner, std::function<void(int)> fn);
  // Arms `listener` unless it is armed here already: arming an armed listener changes nothing,
  // not even its turn.
  void arm(KeyListener& listener, std::weak_ptr<const void> owner, std::function<void(int)> fn);
  void deliver(int code);
  void clear();

 private:
  friend class ListenerHandle<KeyListeners>;
  bool holdsListener(std::uint64_t id) const;
  void dropListener(std::uint64_t id);
  struct Slot {
    std::uint64_t id;
    std::weak_ptr<const void> owner;
    std::function<void(int)> fn;
    bool live = true;  // false: disarmed while a key was handled, swept after it
  };
  std::vector<Slot> slots_;
  // While a key is handled the slots stay where they are (one of them runs): what is armed
  // meanwhile waits here and joins them after.
  std::vector<Slot> added_;
  int depth_ = 0;
  std::uint64_t nextId_ = 1;
};

}  // namespace rt
