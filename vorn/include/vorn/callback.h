#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace vorn {

// A move-only void(Args...) callable that keeps a small one (up to kInline
// bytes: a few shared pointers, as the store's continuations hold) without a
// heap allocation; std::function allocates for any capture that is not
// trivially copyable, and a single awaited write made several of them.
template <class... Args>
class CallbackOf {
 public:
  static constexpr std::size_t kInline = 56;

  CallbackOf() noexcept = default;
  template <
      class F, class D = std::decay_t<F>,
      class = std::enable_if_t<!std::is_same_v<D, CallbackOf> && std::is_invocable_r_v<void, D&, Args...>>>
  CallbackOf(F&& f) {  // NOLINT: implicit, like std::function
    if constexpr (sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<D>) {
      ::new (static_cast<void*>(_storage)) D(std::forward<F>(f));
      _ops = &inlineOps<D>;
    } else {
      *reinterpret_cast<D**>(_storage) = new D(std::forward<F>(f));
      _ops = &heapOps<D>;
    }
  }
  CallbackOf(CallbackOf&& other) noexcept : _ops(other._ops) {
    if (_ops) _ops->move(other._storage, _storage);
    other._ops = nullptr;
  }
  CallbackOf& operator=(CallbackOf&& other) noexcept {
    if (this != &other) {
      reset();
      _ops = other._ops;
      if (_ops) _ops->move(other._storage, _storage);
      other._ops = nullptr;
    }
    return *this;
  }
  CallbackOf(const CallbackOf&) = delete;
  CallbackOf& operator=(const CallbackOf&) = delete;
  ~CallbackOf() { reset(); }

  explicit operator bool() const noexcept { return _ops != nullptr; }
  void operator()(Args... args) { _ops->call(_storage, std::forward<Args>(args)...); }

 private:
  struct Ops {
    void (*call)(void*, Args...);
    void (*move)(void* from, void* to) noexcept;  // leaves `from` destroyed
    void (*destroy)(void*) noexcept;
  };
  template <class D>
  static constexpr Ops inlineOps{
      [](void* p, Args... args) { (*static_cast<D*>(p))(std::forward<Args>(args)...); },
      [](void* from, void* to) noexcept {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* p) noexcept { static_cast<D*>(p)->~D(); }};
  template <class D>
  static constexpr Ops heapOps{
      [](void* p, Args... args) { (**static_cast<D**>(p))(std::forward<Args>(args)...); },
      [](void* from, void* to) noexcept { *static_cast<D**>(to) = *static_cast<D**>(from); },
      [](void* p) noexcept { delete *static_cast<D**>(p); }};

  void reset() noexcept {
    if (_ops) _ops->destroy(_storage);
    _ops = nullptr;
  }

  alignas(std::max_align_t) unsigned char _storage[kInline];
  const Ops* _ops = nullptr;
};

using Callback = CallbackOf<>;

}  // namespace vorn
