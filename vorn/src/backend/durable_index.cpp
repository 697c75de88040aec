/*
 * Maps keys to the offset and length of their frames. An integer key lives in the dense arrays if
 * they cover it or can grow to, otherwise in the hash table _ints, and not in both; text keys live
 * in _texts, with _tags and _textBytes beside it. Both tables probe linearly and need a free entry
 * to end a search, so inserts check the load first and erasing closes gaps. markTextFrames() takes
 * a snapshot for isLatest() that later set() and erase() calls do not update.
 */
#include "backend/durable_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace vorn {

std::size_t DurableIndex::home(std::uint32_t key) const {
  // Runs of 64 consecutive keys stay side by side, so loading a file that
  // grew in key order touches the table in order instead of missing the
  // cache on every key; the runs themselves are spread by Fibonacci hashing.
  const std::uint64_t run = (static_cast<std::uint64_t>(key >> 6) * 0x9E3779B97F4A7C15ull) >> 32;
  // In 64 buckets, keys 0 to 63 take buckets 0 to 63, while key 64 starts the next run at bucket
  // 57 and key 71 wraps round to 0. The mask works only for a power-of-two size, and the table
  // must not be empty.
  return static_cast<std::size_t>(run + (key & 63)) & (_ints.size() - 1);
}

// Moves the entries without touching _intCount. buckets must be a power of two above the number of
// entries, or the probe below finds no free place.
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

void DurableIndex::tryDense(std::size_t n) {
  // Decided once, from enough keys to go by.
  if (_denseTried || _intCount < 64) return;
  _denseTried = true;
  std::uint32_t largest = 0;
  for (const auto& e : _ints) {
    if (e.length != 0) largest = std::max(largest, e.key);
  }
  // Most keys below the largest one are taken.
  if (largest / 2 > _intCount + 64) return;
  // With 1000 keys the largest may be up to 2129, as half of that is 1064, the limit. The arrays
  // reach past it to n if more keys are expected, which saves growing them soon after.
  const std::size_t size = std::max<std::size_t>(n, std::size_t{largest} + 1);
  _denseOffsets = ZeroedArray<std::uint64_t>(size);
  _denseLengths = ZeroedArray<std::uint32_t>(size);
  ZeroedArray<IntEntry> old = std::move(_ints);
  _ints = {};
  _intCount = 0;
  for (const auto& e : old) {
    if (e.length == 0) continue;
    _denseOffsets[e.key] = e.offset;
    _denseLengths[e.key] = e.length;
    ++_denseCount;
  }
}

// Returns false while there are no arrays, since only tryDense() starts them. A size of 1000 with
// at least 500 keys present accepts keys up to 1563; key 1000 grows the arrays to 1314, so a
// rising sequence does not reallocate at each key.
bool DurableIndex::growDense(std::uint32_t key) {
  const std::size_t size = _denseLengths.size();
  // Only just past the end, and with most keys below it taken.
  if (size == 0 || key >= size + size / 2 + 64 || _denseCount < size / 2) return false;
  const std::size_t grown = std::max<std::size_t>(std::size_t{key} + 1, size + size / 4 + 64);
  _denseOffsets.grow(grown);
  _denseLengths.grow(grown);
  // Hashed keys that the arrays now cover move in.
  if (_intCount > 0) {
    // Lookups go by inDense() alone, so an entry left in the table for a key the arrays now cover
    // would be missed. The rest go back through setHashed(), which counts them again from 0.
    ZeroedArray<IntEntry> old = std::move(_ints);
    _ints = {};
    _intCount = 0;
    for (const auto& e : old) {
      if (e.length == 0) continue;
      if (inDense(e.key)) {
        _denseOffsets[e.key] = e.offset;
        _denseLengths[e.key] = e.length;
        ++_denseCount;
      } else {
        setHashed(e.key, e.offset, e.length);
      }
    }
  }
  return true;
}

void DurableIndex::reserve(std::size_t n) {
  // Shared out as the keys so far are.
  const std::size_t texts = size() == 0 ? 0 : n * _textCount / size();
  reserveSplit(n - texts, texts);
}

void DurableIndex::reserveForLoad(std::size_t frames) {
  const std::size_t texts = size() == 0 ? 0 : frames * _textCount / size();
  reserveSplit((frames - texts) / 2, texts);
  // Scales the bytes kept so far by the expected growth: from 400 texts to 2000 gives a factor of
  // 6, where the extra 1 makes up for the division rounding down.
  if (_textCount > 0 && texts > _textCount) _textBytes.reserve(_textBytes.size() * (texts / _textCount + 1));
}

void DurableIndex::reserveSplit(std::size_t ints, std::size_t texts) {
  tryDense(ints);
  if (!_denseLengths.empty()) {
    if (ints > _denseLengths.size()) growDense(static_cast<std::uint32_t>(ints - 1));
  } else if (ints > _intCount) {
    // At most two thirds full once the expected keys are in, so setHashed() does not rehash on the
    // way: 1000 keys need 1516 and get 2048 buckets. The text table's quarter extra does the same
    // for its 80% limit.
    const std::size_t buckets = std::bit_ceil(ints + ints / 2 + 16);
    if (buckets > _ints.size()) rehash(buckets);
  }
  if (texts > _textCount) {
    const std::size_t buckets = std::bit_ceil(texts + texts / 4 + 16);
    if (buckets > _texts.size()) rehashTexts(buckets);
  }
}

// The table must not be empty; callers check that or grow it first.
std::size_t DurableIndex::find(std::uint32_t key) const {
  const std::size_t mask = _ints.size() - 1;
  std::size_t i = home(key);
  while (_ints[i].length != 0 && _ints[i].key != key) i = (i + 1) & mask;
  return i;
}

// length must not be 0, which would read as a free entry.
bool DurableIndex::set(const Key& key, std::uint64_t offset, std::uint32_t length) {
  if (key.isString()) return setText(key.asString(), offset, length);
  const auto dense = static_cast<std::uint32_t>(key.asInt());
  if (inDense(dense) || growDense(dense)) {
    // Read after growDense(), which may just have moved this key's earlier entry in from the
    // table.
    const bool had = _denseLengths[dense] != 0;
    if (!had) ++_denseCount;
    _denseOffsets[dense] = offset;
    _denseLengths[dense] = length;
    return had;
  }
  return setHashed(dense, offset, length);
}

bool DurableIndex::setHashed(std::uint32_t k, std::uint64_t offset, std::uint32_t length) {
  // 64 buckets take 44 keys; the 45th doubles them (450 > 448). This comes before find(), whose
  // index a rehash would make stale.
  if ((_intCount + 1) * 10 > _ints.size() * 7) rehash(_ints.empty() ? 64 : _ints.size() * 2);
  std::size_t i = find(k);
  const bool had = _ints[i].length != 0;
  if (!had) ++_intCount;
  _ints[i] = IntEntry{offset, length, k};
  return had;
}

bool DurableIndex::erase(const Key& key) {
  if (key.isString()) return eraseText(key.asString());
  const auto k = static_cast<std::uint32_t>(key.asInt());
  if (inDense(k)) {
    if (_denseLengths[k] == 0) return false;
    _denseLengths[k] = 0;
    _denseOffsets[k] = 0;
    --_denseCount;
    return true;
  }
  return eraseHashed(k);
}

bool DurableIndex::eraseHashed(std::uint32_t key) {
  if (_ints.empty()) return false;
  const std::size_t mask = _ints.size() - 1;
  std::size_t i = find(key);
  if (_ints[i].length == 0) return false;
  // Backward-shift deletion keeps every probe run unbroken.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; _ints[j].length != 0; j = (j + 1) & mask) {
    std::size_t want = home(_ints[j].key);
    // An entry may move only if its probe passes the hole. With the hole at 5, the entry at 7
    // moves if its home is 4 but stays if it is 6. The second case is for a probe that wrapped:
    // hole 62, entry at 1, home 61 moves and home 63 stays.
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

bool DurableIndex::holds(KeyView key, std::uint64_t offset) const {
  if (!key.isInt) {
    if (_texts.empty()) return false;
    const std::size_t i = findText(key.text, hashOf(key.text));
    return _tags[i] != 0 && _texts[i].offset == offset;
  }
  const auto k = static_cast<std::uint32_t>(key.integer);
  if (inDense(k)) return _denseLengths[k] != 0 && _denseOffsets[k] == offset;
  if (_ints.empty()) return false;
  const IntEntry& e = _ints[find(k)];
  return e.length != 0 && e.offset == offset;
}

bool DurableIndex::isLatest(KeyView key, std::uint64_t frameOffset) const {
  // Integer lookups read no text, so they need no bitmap; without one, text keys are looked up as
  // well.
  if (key.isInt || _textFrames.empty()) return holds(key, frameOffset);
  // Offset 1000 is bit 125, that is bit 61 of word 1. Frame starts lie at least 8 bytes apart, so
  // two frames cannot share a bit. frameOffset must lie within the bytes that were marked.
  const std::uint64_t bit = frameOffset / 8;
  return (_textFrames[bit / 64] >> (bit % 64) & 1) != 0;
}

void DurableIndex::markTextFrames(std::uint64_t bytes) {
  if (_textCount == 0) return;
  _textFrames = ZeroedArray<std::uint64_t>(bytes / 8 / 64 + 1);
  for (std::size_t i = 0; i < _texts.size(); ++i) {
    if (_tags[i] == 0) continue;
    const std::uint64_t bit = _texts[i].offset / 8;
    _textFrames[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

// The pointers lead into the live tables, so they must be used before a set(), erase() or reserve
// moves entries. The order is that of the tables, not of the file.
std::vector<DurableIndex::Ref> DurableIndex::refs() {
  std::vector<Ref> out;
  out.reserve(size());
  for (std::size_t k = 0; k < _denseLengths.size(); ++k) {
    if (_denseLengths[k] != 0) out.push_back({&_denseOffsets[k], _denseLengths[k]});
  }
  for (auto& e : _ints) {
    if (e.length != 0) out.push_back({&e.offset, e.length});
  }
  for (std::size_t i = 0; i < _texts.size(); ++i) {
    if (_tags[i] != 0) out.push_back({&_texts[i].offset, _texts[i].length});
  }
  return out;
}

std::uint64_t DurableIndex::hashOf(std::string_view text) {
  // The multiplication spreads the hash into the top byte, which tagOf() takes, while textHome()
  // uses the low bits; entries crowded into one run can thus still differ in their tags.
  return std::hash<std::string_view>{}(text)*0x9E3779B97F4A7C15ull;
}

std::string_view DurableIndex::textAt(const TextEntry& e) const {
  return {reinterpret_cast<const char*>(_textBytes.data() + e.text + 1), _textBytes[e.text]};
}

std::size_t DurableIndex::findText(std::string_view text, std::uint64_t hash) const {
  const std::size_t mask = _texts.size() - 1;
  const std::uint8_t tag = tagOf(hash);
  for (std::size_t i = textHome(hash);; i = (i + 1) & mask) {
    if (_tags[i] == 0) return i;
    // Different texts can share a tag, so a match still needs the text comparison.
    if (_tags[i] == tag && textAt(_texts[i]) == text) return i;
  }
}

std::uint32_t DurableIndex::keepText(std::string_view text) {
  const auto at = static_cast<std::uint32_t>(_textBytes.size());
  _textBytes.push_back(static_cast<std::uint8_t>(text.size()));  // keys are at most 255 bytes
  _textBytes.insert(_textBytes.end(), text.begin(), text.end());
  return at;
}

void DurableIndex::rehashTexts(std::size_t buckets) {
  ZeroedArray<TextEntry> old = std::move(_texts);
  ZeroedArray<std::uint8_t> oldTags = std::move(_tags);
  PageVector<std::uint8_t> oldBytes;
  // Texts of erased keys stay in _textBytes until they exceed half of it; then only the live ones
  // are copied over, and the old bytes must outlive the loop that reads them.
  const bool repack = _deadTextBytes > _textBytes.size() / 2;
  if (repack) {
    oldBytes = std::move(_textBytes);
    _textBytes = {};
    _textBytes.reserve(oldBytes.size() - _deadTextBytes);
    _deadTextBytes = 0;
  }
  const PageVector<std::uint8_t>& from = repack ? oldBytes : _textBytes;
  _texts = ZeroedArray<TextEntry>(buckets);
  _tags = ZeroedArray<std::uint8_t>(buckets);
  for (std::size_t j = 0; j < old.size(); ++j) {
    if (oldTags[j] == 0) continue;
    TextEntry e = old[j];
    const std::string_view text(reinterpret_cast<const char*>(from.data() + e.text + 1), from[e.text]);
    const std::uint64_t hash = hashOf(text);
    std::size_t i = textHome(hash);
    while (_tags[i] != 0) i = (i + 1) & (_texts.size() - 1);
    if (repack) e.text = keepText(text);
    _texts[i] = e;
    _tags[i] = oldTags[j];
  }
}

bool DurableIndex::setText(std::string_view text, std::uint64_t offset, std::uint32_t length) {
  // 64 buckets take 51 texts and the 52nd doubles them (260 > 256). The other branch rehashes at
  // the same size just to pack the texts, for a table where keys come and go without making it
  // grow.
  if ((_textCount + 1) * 5 > _texts.size() * 4) {
    rehashTexts(_texts.empty() ? 64 : _texts.size() * 2);
  } else if (_deadTextBytes > (64 << 10) && _deadTextBytes > _textBytes.size() / 2) {
    rehashTexts(_texts.size());
  }
  const std::uint64_t hash = hashOf(text);
  const std::size_t i = findText(text, hash);
  const bool had = _tags[i] != 0;
  // A key already present keeps its stored text, and only its offset and length change.
  if (!had) {
    ++_textCount;
    _tags[i] = tagOf(hash);
    _texts[i].text = keepText(text);
  }
  _texts[i].offset = offset;
  _texts[i].length = length;
  return had;
}

bool DurableIndex::eraseText(std::string_view text) {
  if (_texts.empty()) return false;
  const std::size_t mask = _texts.size() - 1;
  std::size_t i = findText(text, hashOf(text));
  if (_tags[i] == 0) return false;
  // The extra 1 is the count byte that keepText() puts before the text.
  _deadTextBytes += text.size() + 1;
  // Backward-shift deletion keeps every probe run unbroken.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; _tags[j] != 0; j = (j + 1) & mask) {
    // Entries do not store their hash, so the text is read again to find the home bucket. The move
    // rule is that of eraseHashed(), and the tag must travel with its entry, as tag 0 is what
    // marks a bucket free here.
    std::size_t want = textHome(hashOf(textAt(_texts[j])));
    bool movable = hole <= j ? (want <= hole || want > j) : (want <= hole && want > j);
    if (movable) {
      _texts[hole] = _texts[j];
      _tags[hole] = _tags[j];
      hole = j;
    }
  }
  _texts[hole] = TextEntry{};
  _tags[hole] = 0;
  --_textCount;
  return true;
}

}  // namespace vorn
