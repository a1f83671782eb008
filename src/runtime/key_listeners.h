#pragma once

// Key-down listeners of the whole app, and the handles that hold them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

class KeyListeners;

// A key-down listener, held by whoever armed it: it is heard while this handle holds it and its
// owner lives. Moving the handle hands the listener on; resetting or destroying it disarms the
// listener. It may outlive the runtime, and is then simply not armed.
class KeyListener {
 public:
  KeyListener() = default;
  KeyListener(KeyListener&& other) noexcept;
  KeyListener& operator=(KeyListener&& other) noexcept;
  ~KeyListener() { reset(); }
  // Disarms the listener; nothing when it is not armed.
  void reset();
  bool armed() const;
  explicit operator bool() const { return armed(); }

 private:
  friend class KeyListeners;
  KeyListener(std::weak_ptr<KeyListeners> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
  std::weak_ptr<KeyListeners> list_;
  std::uint64_t id_ = 0;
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
  friend class KeyListener;
  bool holds(std::uint64_t id) const;
  void remove(std::uint64_t id);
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
