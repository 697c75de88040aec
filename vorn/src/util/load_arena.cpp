#include <vorn/load_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "util/page_memory.h"

namespace vorn {

namespace {

constexpr unsigned kBlockShift = 21;
static_assert(LoadArena::kBlockSize == std::size_t{1} << kBlockShift);

// One bit per kBlockSize of the user address space (47 bits): whether an
// arena block lies there. 8 MiB of zeroed memory whose pages are only
// touched around the blocks' addresses. A bit is cleared before its block
// is unmapped, so memory the heap maps there later is never taken for ours.
constexpr std::size_t kBlockSlots = std::size_t{1} << (47 - kBlockShift);
std::atomic<std::uint64_t> gBlockBits[kBlockSlots / 64];

std::size_t slotOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p) >> kBlockShift; }

void markBlock(const void* block, bool inUse) {
  const std::size_t slot = slotOf(block);
  const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
  if (inUse) {
    gBlockBits[slot / 64].fetch_or(bit, std::memory_order_release);
  } else {
    gBlockBits[slot / 64].fetch_and(~bit, std::memory_order_release);
  }
}

bool inBlock(const void* p) {
  const std::size_t slot = slotOf(p);
  return slot < kBlockSlots && (gBlockBits[slot / 64].load(std::memory_order_acquire) >> (slot % 64) & 1) != 0;
}

// At the start of each block: how many objects in it are alive, plus kHeld
// while a cursor still allocates from it.
struct BlockHeader {
  std::atomic<std::int64_t> refs;
  std::size_t discarded = 0;  // the unused end, given back when the block was retired
};
constexpr std::int64_t kHeld = std::int64_t{1} << 40;
constexpr std::size_t kFirstObject = 64;

void dropRefs(BlockHeader* block, std::int64_t n) noexcept {
  if (block->refs.fetch_sub(n, std::memory_order_acq_rel) != n) return;
  markBlock(block, false);
  pages::unmap(block, LoadArena::kBlockSize, block->discarded);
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
      block->discarded = pages::discard(reinterpret_cast<void*>(next), end - next);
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
    if (slotOf(memory) >= kBlockSlots) {
      pages::unmap(memory, kBlockSize);
      return false;
    }
    retire();
    block = new (memory) BlockHeader{kHeld, 0};
    markBlock(block, true);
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

void LoadArena::release(void* p) noexcept {
  if (!p) return;
  if (!inBlock(p)) return ::operator delete(p);
  const auto block = reinterpret_cast<std::uintptr_t>(p) & ~(kBlockSize - 1);
  dropRefs(reinterpret_cast<BlockHeader*>(block), 1);
}

}  // namespace vorn
