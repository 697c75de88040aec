/*
 * Supplies page memory from the aligned heap where mmap is not available; growing copies into a
 * fresh block, and pages are not given back early.
 */
#include "io/system_memory.h"

#if !VORN_HAVE_MMAP

#include <cstring>
#include <new>

namespace vorn::io {

std::size_t pageSize() { return 4096; }

// The touch of memset faults the pages in, as mapping ahead would.
void* mapPages(std::size_t bytes, std::size_t alignment, bool) noexcept {
  void* p = ::operator new(bytes, std::align_val_t(alignment), std::nothrow);
  if (p) std::memset(p, 0, bytes);
  return p;
}

void* growPages(void* p, std::size_t oldBytes, std::size_t oldAlignment, std::size_t newBytes,
                std::size_t newAlignment, bool huge) noexcept {
  void* grown = mapPages(newBytes, newAlignment, huge);
  if (!grown) return nullptr;
  // mapPages() has zeroed the whole new block, so the part past oldBytes is ready; newBytes must
  // not be less than oldBytes.
  std::memcpy(grown, p, oldBytes);
  unmapPages(p, oldBytes, oldAlignment);
  return grown;
}

void unmapPages(void* p, std::size_t, std::size_t alignment) noexcept {
  ::operator delete(p, std::align_val_t(alignment));
}

bool discardPages(void*, std::size_t) noexcept { return false; }

}  // namespace vorn::io

#endif
