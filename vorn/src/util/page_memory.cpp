#include "util/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace vorn::pages {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
std::atomic<std::size_t> gMapped{0};
std::atomic<std::size_t> gPeak{0};

std::size_t pageRounded(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) & ~(page - 1);
}
}  // namespace

std::size_t mappedBytes() { return gMapped.load(); }
std::size_t peakMappedBytes() { return gPeak.load(); }
void resetPeak() { gPeak.store(gMapped.load()); }

void* map(std::size_t bytes, std::size_t alignment) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (alignment < page) alignment = page;
  // Large memory in huge pages where the system gives them (the same
  // memory then costs a fraction of the page faults).
  const bool huge = bytes >= kHugePage;
  if (huge && alignment < kHugePage) alignment = kHugePage;
  bytes = pageRounded(bytes);
  // One alignment more than asked, then only the aligned part kept.
  const std::size_t extra = alignment > page ? alignment : 0;
  void* raw = ::mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + bytes + extra;
  if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  if (huge) ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_POPULATE_WRITE);
  const std::size_t now = gMapped.fetch_add(bytes) + bytes;
  std::size_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
  return reinterpret_cast<void*>(aligned);
}

void unmap(void* p, std::size_t bytes, std::size_t discarded) noexcept {
  if (!p) return;
  bytes = pageRounded(bytes);
  ::munmap(p, bytes);
  gMapped.fetch_sub(bytes - discarded);
}

std::size_t discard(void* p, std::size_t bytes) noexcept {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
  if (to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) return 0;
  gMapped.fetch_sub(to - from);
  return to - from;
}

}  // namespace vorn::pages
