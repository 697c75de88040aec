#pragma once

#include <cstddef>

// Where the store's own page memory gets its pages. On systems with mmap
// (VORN_HAVE_MMAP) they come straight from the system; elsewhere from the
// heap (the same contract, without giving pages back early).
#ifndef VORN_HAVE_MMAP
#if __has_include(<sys/mman.h>)
#define VORN_HAVE_MMAP 1
#else
#define VORN_HAVE_MMAP 0
#endif
#endif

namespace vorn::io {

std::size_t pageSize();

// Zeroed memory of `bytes` (a multiple of pageSize()) at an address that is a
// multiple of `alignment` (a power of two, at least pageSize()), its pages
// faulted in ahead where the system can; huge pages where `huge` and the
// system has them. Null when there is no memory.
void* mapPages(std::size_t bytes, std::size_t alignment, bool huge) noexcept;
// Grows what mapPages() gave (oldBytes, oldAlignment) to newBytes at a
// multiple of newAlignment, its contents kept and the rest zeroed and faulted
// in ahead. Where the system can, the old pages move rather than being
// copied and zeroed again. Null when there is no memory (the old memory then
// stays as it was).
void* growPages(void* p, std::size_t oldBytes, std::size_t oldAlignment, std::size_t newBytes,
                std::size_t newAlignment, bool huge) noexcept;
// Frees what mapPages() gave, with the same bytes and alignment.
void unmapPages(void* p, std::size_t bytes, std::size_t alignment) noexcept;
// Gives the whole pages within [p, p + bytes), whose contents are no longer
// needed, back to the system while the addresses stay taken; false when the
// system cannot.
bool discardPages(void* p, std::size_t bytes) noexcept;

}  // namespace vorn::io
