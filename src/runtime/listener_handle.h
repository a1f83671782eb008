#pragma once

// The handle of a listener armed in a holder (a display object, the app's key listeners), held
// by whoever armed it: the listener is heard while this handle holds it. Moving the handle hands
// the listener on; resetting or destroying it disarms the listener. It may outlive its holder,
// and is then simply not armed. The holder knows its listeners by id
// (holdsListener / dropListener).

#include <cstdint>
#include <memory>
#include <utility>

namespace rt {

template <class Holder>
class ListenerHandle {
 public:
  ListenerHandle() = default;
  ListenerHandle(ListenerHandle&& other) noexcept
      : holder_(std::move(other.holder_)), id_(std::exchange(other.id_, 0)) {}
  ListenerHandle& operator=(ListenerHandle&& other) noexcept {
    if (this == &other) return *this;
    reset();
    holder_ = std::move(other.holder_);
    id_ = std::exchange(other.id_, 0);
    return *this;
  }
  ~ListenerHandle() { reset(); }
  // Disarms the listener; nothing when it is not armed.
  void reset() {
    if (auto h = holder_.lock()) h->dropListener(id_);
    holder_.reset();
    id_ = 0;
  }
  bool armed() const { return holder() != nullptr; }
  explicit operator bool() const { return armed(); }

 protected:
  ListenerHandle(std::weak_ptr<Holder> holder, std::uint64_t id) : holder_(std::move(holder)), id_(id) {}
  // Where it is armed; null when it is not armed.
  Holder* holder() const {
    const auto h = holder_.lock();
    return h && h->holdsListener(id_) ? h.get() : nullptr;
  }

 private:
  std::weak_ptr<Holder> holder_;
  std::uint64_t id_ = 0;
};

}  // namespace rt
