#include "backend/durable_index.h"

#include <bit>

namespace vorn {

std::size_t DurableIndex::home(std::uint32_t key) const {
  // Runs of 64 consecutive keys stay side by side, so loading a file that
  // grew in key order touches the table in order instead of missing the
  // cache on every key; the runs themselves are spread by Fibonacci hashing.
  const std::uint64_t run = (static_cast<std::uint64_t>(key >> 6) * 0x9E3779B97F4A7C15ull) >> 32;
  return static_cast<std::size_t>(run + (key & 63)) & (_ints.size() - 1);
}

void DurableIndex::rehash(std::size_t buckets) {
  ZeroedArray<IntEntry> old = std::move(_ints);
  _ints = ZeroedArray<IntEntry>(buckets);
  for (const auto& e : old) {
    if (e.length == 0) continue;
    std::size_t i = home(e.key);
    while (_ints[i].length != 0) i = (i + 1) & (_ints.size() - 1);
    _ints[i] = e;
  }
}

void DurableIndex::reserve(std::size_t n) {
  std::size_t buckets = std::bit_ceil(n + n / 2 + 16);
  if (buckets > _ints.size()) rehash(buckets);
}

std::size_t DurableIndex::find(std::uint32_t key) const {
  const std::size_t mask = _ints.size() - 1;
  std::size_t i = home(key);
  while (_ints[i].length != 0 && _ints[i].key != key) i = (i + 1) & mask;
  return i;
}

bool DurableIndex::set(const Key& key, std::uint64_t offset, std::uint32_t length) {
  if (key.isString()) {
    return !_strings.insert_or_assign(key.asString(), Slot{offset, length}).second;
  }
  if ((_intCount + 1) * 10 > _ints.size() * 7) rehash(_ints.empty() ? 64 : _ints.size() * 2);
  auto k = static_cast<std::uint32_t>(key.asInt());
  std::size_t i = find(k);
  const bool had = _ints[i].length != 0;
  if (!had) ++_intCount;
  _ints[i] = IntEntry{offset, length, k};
  return had;
}

bool DurableIndex::erase(const Key& key) {
  if (key.isString()) return _strings.erase(key.asString()) != 0;
  if (_ints.empty()) return false;
  const std::size_t mask = _ints.size() - 1;
  std::size_t i = find(static_cast<std::uint32_t>(key.asInt()));
  if (_ints[i].length == 0) return false;
  // Backward-shift deletion keeps every probe run unbroken.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; _ints[j].length != 0; j = (j + 1) & mask) {
    std::size_t want = home(_ints[j].key);
    bool movable = hole <= j ? (want <= hole || want > j) : (want <= hole && want > j);
    if (movable) {
      _ints[hole] = _ints[j];
      hole = j;
    }
  }
  _ints[hole] = IntEntry{};
  --_intCount;
  return true;
}

bool DurableIndex::holds(const Key& key, std::uint64_t offset) const {
  if (key.isString()) {
    auto it = _strings.find(key.asString());
    return it != _strings.end() && it->second.offset == offset;
  }
  if (_ints.empty()) return false;
  const IntEntry& e = _ints[find(static_cast<std::uint32_t>(key.asInt()))];
  return e.length != 0 && e.offset == offset;
}

std::vector<DurableIndex::Ref> DurableIndex::refs() {
  std::vector<Ref> out;
  out.reserve(size());
  for (auto& e : _ints) {
    if (e.length != 0) out.push_back({&e.offset, e.length});
  }
  for (auto& [key, slot] : _strings) out.push_back({&slot.offset, slot.length});
  return out;
}

}  // namespace vorn
