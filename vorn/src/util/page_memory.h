#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn::pages {

// Zeroed memory from the system's pages (io/system_memory.h), at least
// `alignment` aligned (a power of two), its pages faulted in at once: on
// first touch one by one they cost many times more, above all on virtual
// machines. From 2 MiB on, in huge pages where the system has them. Throws
// std::bad_alloc.
void* map(std::size_t bytes, std::size_t alignment = 0);
// Grows memory from map(bytes) to newBytes, its contents kept and the rest
// zeroed; the old pages move where the system can, instead of being copied
// and zeroed again. Returns where it now is. Throws std::bad_alloc (p then
// stays as it was).
void* grow(void* p, std::size_t bytes, std::size_t newBytes);
// With the bytes and alignment given to map(); discarded: how much of it
// went back through discard() already.
void unmap(void* p, std::size_t bytes, std::size_t alignment = 0, std::size_t discarded = 0) noexcept;
// Gives the pages of whole-page memory within [p, p + bytes) back to the
// system while the mapping stays; returns how many bytes that was.
std::size_t discard(void* p, std::size_t bytes) noexcept;

// What map() holds right now, and the most it held since resetPeak(), in
// bytes: for measurements.
std::size_t mappedBytes();
std::size_t peakMappedBytes();
void resetPeak();

}  // namespace vorn::pages

namespace vorn {

// A fixed-size array of zero-filled T (whose all-zero bytes must be a valid
// value); one of 1 MiB or more is mapped through pages::map.
template <class T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ZeroedArray() = default;
  explicit ZeroedArray(std::size_t n) : _size(n), _mapped(n * sizeof(T) >= kMapFrom) {
    if (n == 0) return;
    _data = static_cast<T*>(_mapped ? pages::map(n * sizeof(T)) : std::calloc(n, sizeof(T)));
    if (!_data) throw std::bad_alloc();
  }
  ~ZeroedArray() { reset(); }
  ZeroedArray(ZeroedArray&& other) noexcept
      : _data(std::exchange(other._data, nullptr)),
        _size(std::exchange(other._size, 0)),
        _mapped(other._mapped) {}
  ZeroedArray& operator=(ZeroedArray&& other) noexcept {
    if (this != &other) {
      reset();
      _data = std::exchange(other._data, nullptr);
      _size = std::exchange(other._size, 0);
      _mapped = other._mapped;
    }
    return *this;
  }

  // Keeps the elements; the new ones are zero.
  void grow(std::size_t n) {
    if (n <= _size) return;
    if (!_mapped || n * sizeof(T) < kMapFrom) {
      ZeroedArray grown(n);
      std::copy(begin(), end(), grown.begin());
      *this = std::move(grown);
      return;
    }
    _data = static_cast<T*>(pages::grow(_data, _size * sizeof(T), n * sizeof(T)));
    _size = n;
  }

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  T& operator[](std::size_t i) { return _data[i]; }
  const T& operator[](std::size_t i) const { return _data[i]; }
  T* begin() { return _data; }
  T* end() { return _data + _size; }
  const T* begin() const { return _data; }
  const T* end() const { return _data + _size; }

 private:
  static constexpr std::size_t kMapFrom = std::size_t{1} << 20;
  void reset() noexcept {
    if (_mapped) {
      pages::unmap(_data, _size * sizeof(T));
    } else {
      std::free(_data);
    }
    _data = nullptr;
    _size = 0;
  }

  T* _data = nullptr;
  std::size_t _size = 0;
  bool _mapped = false;
};

// For the large vectors of a load: from kFrom bytes on, their memory comes
// through pages::map (faulted in at once, given back to the system when
// freed) instead of the heap; from kHugeFrom on, in whole huge pages. On
// virtual machines the first touch of a small page costs microseconds even
// once it is faulted in, and a huge page a fraction of that.
template <class T>
struct PageAllocator {
  using value_type = T;
  static constexpr std::size_t kFrom = std::size_t{64} << 10;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kHugeFrom = kHugePage / 4;
  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) {}  // NOLINT: rebinding
  T* allocate(std::size_t n) {
    const std::size_t bytes = mapped(n);
    return static_cast<T*>(bytes >= kFrom ? pages::map(bytes, alignof(T)) : ::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = mapped(n);
    if (bytes >= kFrom) {
      pages::unmap(p, bytes, alignof(T));
    } else {
      ::operator delete(p);
    }
  }
  static std::size_t mapped(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    return bytes >= kHugeFrom ? (bytes + kHugePage - 1) & ~(kHugePage - 1) : bytes;
  }
  template <class U>
  friend bool operator==(const PageAllocator&, const PageAllocator<U>&) {
    return true;
  }
};
template <class T>
using PageVector = std::vector<T, PageAllocator<T>>;

}  // namespace vorn
