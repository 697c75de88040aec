/*
 * Maps, grows and frees whole pages through the io functions and counts the bytes mapped now and
 * at the peak. unmap and grow work out the rounded size and the alignment again from what the
 * caller passes, so it must be the same as was given to map. Bytes returned by discard leave the
 * count at once, and unmap subtracts only the rest.
 */
#include "util/page_memory.h"

#include "io/system_memory.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace vorn::pages {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
std::atomic<std::size_t> gMapped{0};
std::atomic<std::size_t> gPeak{0};

std::size_t pageRounded(std::size_t bytes) {
  const std::size_t page = io::pageSize();
  // Relies on the page size being a power of two: with 4096-byte pages, 5000 becomes 8192 and 4096
  // stays.
  return (bytes + page - 1) & ~(page - 1);
}

// Large memory in huge pages where the system gives them (the same memory
// then costs a fraction of the page faults), aligned to them.
std::size_t alignmentFor(std::size_t bytes, std::size_t alignment) {
  if (alignment < io::pageSize()) alignment = io::pageSize();
  if (bytes >= kHugePage && alignment < kHugePage) alignment = kHugePage;
  return alignment;
}
void count(std::size_t added) {
  const std::size_t now = gMapped.fetch_add(added) + added;
  std::size_t peak = gPeak.load();
  // A failed exchange reloads peak, so the loop ends when this total is stored or another thread
  // has recorded one at least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

std::size_t mappedBytes() { return gMapped.load(); }
std::size_t peakMappedBytes() { return gPeak.load(); }
void resetPeak() { gPeak.store(gMapped.load()); }

void* map(std::size_t bytes, std::size_t alignment) {
  // Taken from the size before rounding, as in unmap; the two must agree just below 2 MiB, where
  // rounding can reach the huge page limit.
  alignment = alignmentFor(bytes, alignment);
  const bool huge = bytes >= kHugePage;
  bytes = pageRounded(bytes);
  void* p = io::mapPages(bytes, alignment, huge);
  if (!p) throw std::bad_alloc();
  count(bytes);
  return p;
}

void* grow(void* p, std::size_t bytes, std::size_t newBytes) {
  const std::size_t oldAlignment = alignmentFor(bytes, 0);
  const std::size_t newAlignment = alignmentFor(newBytes, 0);
  bytes = pageRounded(bytes);
  newBytes = pageRounded(newBytes);
  void* grown = io::growPages(p, bytes, oldAlignment, newBytes, newAlignment, newBytes >= kHugePage);
  if (!grown) throw std::bad_alloc();
  count(newBytes - bytes);
  return grown;
}

void unmap(void* p, std::size_t bytes, std::size_t alignment, std::size_t discarded) noexcept {
  if (!p) return;
  alignment = alignmentFor(bytes, alignment);
  bytes = pageRounded(bytes);
  io::unmapPages(p, bytes, alignment);
  gMapped.fetch_sub(bytes - discarded);
}

std::size_t discard(void* p, std::size_t bytes) noexcept {
  const std::uintptr_t page = io::pageSize();
  // The start is rounded up and the end down, so a page shared with neighbouring data stays: with
  // 4096-byte pages, 10000 bytes at 5000 give back only 8192 to 12288.
  const auto from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
  if (to <= from || !io::discardPages(reinterpret_cast<void*>(from), to - from)) return 0;
  gMapped.fetch_sub(to - from);
  return to - from;
}

}  // namespace vorn::pages
