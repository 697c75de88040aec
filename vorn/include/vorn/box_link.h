#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace vorn {

class BoxBase;

// A pointer to a box that learns when the box is gone: what a persisted
// object keeps of its box, in one word. The box owns an anchor that it clears
// when it is destroyed; every link holds the anchor, never the box.
class BoxLink {
 public:
  BoxLink() = default;
  // A new anchor for the box.
  static BoxLink anchor(BoxBase* box) { return BoxLink(new Anchor{{1}, box}); }
  BoxLink(const BoxLink& other) noexcept : _anchor(other._anchor) {
    if (_anchor) _anchor->refs.fetch_add(1, std::memory_order_relaxed);
  }
  BoxLink(BoxLink&& other) noexcept : _anchor(std::exchange(other._anchor, nullptr)) {}
  BoxLink& operator=(BoxLink other) noexcept {
    std::swap(_anchor, other._anchor);
    return *this;
  }
  ~BoxLink() {
    if (_anchor && _anchor->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete _anchor;
  }

  // The box, or null when there is none or it is gone.
  BoxBase* get() const { return _anchor ? _anchor->box.load(std::memory_order_acquire) : nullptr; }
  // Called by the box when it goes.
  void clear() const {
    if (_anchor) _anchor->box.store(nullptr, std::memory_order_release);
  }

 private:
  struct Anchor {
    std::atomic<std::size_t> refs;
    std::atomic<BoxBase*> box;
  };
  explicit BoxLink(Anchor* anchor) : _anchor(anchor) {}
  Anchor* _anchor = nullptr;
};

}  // namespace vorn
