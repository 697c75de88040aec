#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vorn {

// Memory for the objects a large box file is loaded into.
//
// A fresh heap page costs a fault when it is first touched, and on virtual
// machines those faults were most of the time of a large open. The arena takes
// memory from the system in blocks of kBlockSize whose pages are faulted in at
// once, which costs a fraction of that; every thread that loads bump-allocates
// from a block of its own. A block goes back to the system when the last
// object in it is freed, on whichever thread; space freed inside a block is
// not reused before then.
//
// While a LoadArena::Use is alive on a thread, makeLoaded() and
// LoadAllocator take their memory from the arena; elsewhere they use the
// heap as usual. Freeing finds out by the address where memory came from.
class LoadArena {
 public:
  struct Cursor;                                                   // a thread's place in its current block
  static constexpr std::size_t kBlockSize = std::size_t{2} << 20;  // also its alignment
  // Larger allocations always come from the heap.
  static constexpr std::size_t kLargest = 256 << 10;

  LoadArena();
  // Hands each thread's last block over to the objects in it.
  ~LoadArena();
  LoadArena(const LoadArena&) = delete;
  LoadArena& operator=(const LoadArena&) = delete;

  // Makes the arena this thread's source of memory while it lives.
  class Use {
   public:
    explicit Use(LoadArena& arena);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Cursor* _previous;
  };

  // Memory from this thread's arena when a Use is alive and bytes is at most
  // kLargest, else from the heap.
  static void* allocate(std::size_t bytes, std::size_t alignment);
  // Frees memory from allocate(), wherever it came from.
  static void release(void* p) noexcept;
  // The same for memory of `bytes` bytes: from the arena, the whole pages
  // inside it go back to the system at once, not only with its block.
  static void release(void* p, std::size_t bytes) noexcept;
  // Memory larger than kLargest whose size is known when it is freed, as a
  // vector's: its pages come from the system, faulted in at once, and go
  // back to it when freed.
  static void* allocateLarge(std::size_t bytes);
  static void releaseLarge(void* p, std::size_t bytes) noexcept;
  static bool active();

 private:
  std::mutex _mutex;
  std::vector<std::pair<std::thread::id, std::unique_ptr<Cursor>>> _cursors;
};

template <class T>
struct LoadAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;
  LoadAllocator() = default;
  template <class U>
  LoadAllocator(const LoadAllocator<U>&) {}  // NOLINT: rebinding
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes > LoadArena::kLargest) return static_cast<T*>(LoadArena::allocateLarge(bytes));
    return static_cast<T*>(LoadArena::allocate(bytes, alignof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes > LoadArena::kLargest) return LoadArena::releaseLarge(p, bytes);
    LoadArena::release(p);
  }
  template <class U>
  friend bool operator==(const LoadAllocator&, const LoadAllocator<U>&) {
    return true;
  }
};

// Bytes from LoadArena::allocate.
struct LoadArenaRelease {
  void operator()(std::uint8_t* p) const noexcept { LoadArena::release(p); }
};
using LoadedBytes = std::unique_ptr<std::uint8_t[], LoadArenaRelease>;
inline LoadedBytes allocateLoadedBytes(std::size_t n) {
  return LoadedBytes(static_cast<std::uint8_t*>(LoadArena::allocate(n, 1)));
}

// std::make_shared, from the arena while one is in use on this thread.
template <class T, class... Args>
std::shared_ptr<T> makeLoaded(Args&&... args) {
  if (LoadArena::active()) return std::allocate_shared<T>(LoadAllocator<T>(), std::forward<Args>(args)...);
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace vorn
