#include "util/page_memory.h"

#include <vorn/load_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace vorn {

namespace {

constexpr unsigned kBlockShift = 21;
static_assert(LoadArena::kBlockSize == std::size_t{1} << kBlockShift);

// The addresses of the blocks that exist, whatever the width of the address
// space: an open-addressing set that every release() reads without a lock,
// changed under gBlocksMutex once per block. A block leaves it before it is
// unmapped, so memory the heap gets there later is never taken for ours.
// When it is full, objects come from the heap.
constexpr unsigned kBlockSlotBits = 13;  // 8192 blocks: 16 GiB of loaded objects
constexpr std::size_t kBlockSlots = std::size_t{1} << kBlockSlotBits;
constexpr std::uintptr_t kEmpty = 0, kRemoved = 1;  // never a block's address
std::atomic<std::uintptr_t> gBlocks[kBlockSlots];
std::mutex gBlocksMutex;

std::size_t homeSlot(std::uintptr_t block) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(block >> kBlockShift) * 0x9E3779B97F4A7C15u) >>
                                  (64 - kBlockSlotBits));
}
std::size_t nextSlot(std::size_t slot) { return (slot + 1) & (kBlockSlots - 1); }

bool enterBlock(const void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  std::lock_guard lock(gBlocksMutex);
  std::size_t slot = homeSlot(address);
  for (std::size_t tried = 0; tried < kBlockSlots; ++tried, slot = nextSlot(slot)) {
    const std::uintptr_t held = gBlocks[slot].load(std::memory_order_relaxed);
    if (held == kEmpty || held == kRemoved) {
      gBlocks[slot].store(address, std::memory_order_release);
      return true;
    }
  }
  return false;
}

void removeBlock(const void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  std::lock_guard lock(gBlocksMutex);
  std::size_t slot = homeSlot(address);
  while (gBlocks[slot].load(std::memory_order_relaxed) != address) slot = nextSlot(slot);
  gBlocks[slot].store(kRemoved, std::memory_order_release);
  // A removed slot followed by an empty one lies on no block's probe path,
  // so it and the removed ones before it become empty: lookups stay short.
  if (gBlocks[nextSlot(slot)].load(std::memory_order_relaxed) != kEmpty) return;
  while (gBlocks[slot].load(std::memory_order_relaxed) == kRemoved) {
    gBlocks[slot].store(kEmpty, std::memory_order_release);
    slot = (slot + kBlockSlots - 1) & (kBlockSlots - 1);
  }
}

bool inBlock(const void* p) {
  const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(p) & ~(LoadArena::kBlockSize - 1);
  std::size_t slot = homeSlot(block);
  for (std::size_t tried = 0; tried < kBlockSlots; ++tried, slot = nextSlot(slot)) {
    const std::uintptr_t held = gBlocks[slot].load(std::memory_order_acquire);
    if (held == block) return true;
    if (held == kEmpty) return false;
  }
  return false;
}

// At the start of each block: how many objects in it are alive, plus kHeld
// while a cursor still allocates from it.
struct BlockHeader {
  std::atomic<std::int64_t> refs;
  // Given back already: the unused end when the block was retired, and the
  // pages of memory freed with its size.
  std::atomic<std::size_t> discarded = 0;
};
constexpr std::int64_t kHeld = std::int64_t{1} << 40;
constexpr std::size_t kFirstObject = 64;

void dropRefs(BlockHeader* block, std::int64_t n) noexcept {
  if (block->refs.fetch_sub(n, std::memory_order_acq_rel) != n) return;
  removeBlock(block);
  pages::unmap(block, LoadArena::kBlockSize, LoadArena::kBlockSize, block->discarded.load());
}

}  // namespace

// A thread's place in its current block. Objects are counted here and
// handed to the block when it is retired, so allocating needs no atomics.
struct LoadArena::Cursor {
  BlockHeader* block = nullptr;
  std::uintptr_t next = 0;
  std::uintptr_t end = 0;
  std::int64_t allocated = 0;

  // The block's unused end goes back to the system at once; the block
  // itself when its last object is freed.
  void retire() noexcept {
    if (block) {
      block->discarded += pages::discard(reinterpret_cast<void*>(next), end - next);
      dropRefs(block, kHeld - allocated);
    }
    *this = Cursor{};
  }
  // False when no block could be mapped.
  bool startBlock() {
    void* memory = nullptr;
    try {
      memory = pages::map(kBlockSize, kBlockSize);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!enterBlock(memory)) {
      pages::unmap(memory, kBlockSize, kBlockSize);
      return false;
    }
    retire();
    block = new (memory) BlockHeader{kHeld, 0};
    next = reinterpret_cast<std::uintptr_t>(memory) + kFirstObject;
    end = reinterpret_cast<std::uintptr_t>(memory) + kBlockSize;
    return true;
  }
};

namespace {
thread_local LoadArena::Cursor* tCursor = nullptr;
}  // namespace

LoadArena::LoadArena() = default;

LoadArena::~LoadArena() {
  for (auto& [thread, cursor] : _cursors) cursor->retire();
}

LoadArena::Use::Use(LoadArena& arena) : _previous(tCursor) {
  std::lock_guard lock(arena._mutex);
  const auto me = std::this_thread::get_id();
  auto it = std::find_if(arena._cursors.begin(), arena._cursors.end(),
                         [&](const auto& entry) { return entry.first == me; });
  if (it == arena._cursors.end()) {
    arena._cursors.emplace_back(me, std::make_unique<Cursor>());
    it = arena._cursors.end() - 1;
  }
  tCursor = it->second.get();
}

LoadArena::Use::~Use() { tCursor = _previous; }

bool LoadArena::active() { return tCursor != nullptr; }

void* LoadArena::allocate(std::size_t bytes, std::size_t alignment) {
  Cursor* cursor = tCursor;
  if (!cursor || bytes > kLargest) return ::operator new(bytes);
  std::uintptr_t at = (cursor->next + alignment - 1) & ~(alignment - 1);
  if (!cursor->block || at + bytes > cursor->end) {
    if (!cursor->startBlock()) return ::operator new(bytes);
    at = (cursor->next + alignment - 1) & ~(alignment - 1);
  }
  cursor->next = at + bytes;
  ++cursor->allocated;
  return reinterpret_cast<void*>(at);
}

void* LoadArena::allocateLarge(std::size_t bytes) { return pages::map(bytes); }

void LoadArena::releaseLarge(void* p, std::size_t bytes) noexcept { pages::unmap(p, bytes); }

void LoadArena::release(void* p) noexcept {
  if (!p) return;
  if (!inBlock(p)) return ::operator delete(p);
  const auto block = reinterpret_cast<std::uintptr_t>(p) & ~(kBlockSize - 1);
  dropRefs(reinterpret_cast<BlockHeader*>(block), 1);
}

void LoadArena::release(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (!inBlock(p)) return ::operator delete(p);
  auto* block = reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockSize - 1));
  // Space inside a block is never handed out twice, so its pages may go now.
  block->discarded += pages::discard(p, bytes);
  dropRefs(block, 1);
}

}  // namespace vorn
