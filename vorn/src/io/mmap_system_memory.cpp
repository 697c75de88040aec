#include "io/system_memory.h"

#if VORN_HAVE_MMAP

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace vorn::io {

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

namespace {

// Fresh zeroed pages at a multiple of alignment, not faulted in yet.
void* mapAligned(std::size_t bytes, std::size_t alignment) noexcept {
  // Systems that align large mappings to huge pages give an aligned one at
  // once; unmapping a part of a mapping costs every thread of the process
  // a flush of its address translations.
  if (alignment > pageSize() && bytes % alignment == 0) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if ((reinterpret_cast<std::uintptr_t>(p) & (alignment - 1)) == 0) return p;
    ::munmap(p, bytes);
  }
  // One alignment more than asked, then only the aligned part kept.
  const std::size_t extra = alignment > pageSize() ? alignment : 0;
  void* raw = ::mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + bytes + extra;
  if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  return reinterpret_cast<void*>(aligned);
}

void faultIn(void* p, std::size_t bytes, bool huge) noexcept {
#ifdef MADV_HUGEPAGE
  if (huge) ::madvise(p, bytes, MADV_HUGEPAGE);
#else
  (void)huge;
#endif
#ifdef MADV_POPULATE_WRITE
  // A kernel without it leaves the pages to first touch.
  ::madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

void* mapPages(std::size_t bytes, std::size_t alignment, bool huge) noexcept {
  void* p = mapAligned(bytes, alignment);
  if (p) faultIn(p, bytes, huge);
  return p;
}

void* growPages(void* p, std::size_t oldBytes, std::size_t, std::size_t newBytes, std::size_t newAlignment,
                bool huge) noexcept {
  void* grown = mapAligned(newBytes, newAlignment);
  if (!grown) return nullptr;
  auto* tail = static_cast<std::uint8_t*>(grown) + oldBytes;
#if defined(__linux__) && defined(MREMAP_FIXED)
  // The old pages move to the start of the new memory, as they are.
  if (::mremap(p, oldBytes, oldBytes, MREMAP_MAYMOVE | MREMAP_FIXED, grown) != MAP_FAILED) {
    faultIn(tail, newBytes - oldBytes, huge);
    return grown;
  }
#endif
  faultIn(grown, newBytes, huge);
  std::memcpy(grown, p, oldBytes);
  ::munmap(p, oldBytes);
  return grown;
}

void unmapPages(void* p, std::size_t bytes, std::size_t) noexcept { ::munmap(p, bytes); }

bool discardPages(void* p, std::size_t bytes) noexcept {
#ifdef MADV_DONTNEED
  return ::madvise(p, bytes, MADV_DONTNEED) == 0;
#else
  (void)p;
  (void)bytes;
  return false;
#endif
}

}  // namespace vorn::io

#endif
