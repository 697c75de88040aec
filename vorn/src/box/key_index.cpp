/*
 * Keeps entries sorted by key in a row of blocks, so that an insert in the middle shifts the
 * entries of one block instead of all of them. A lookup is two binary searches: blockFor() picks
 * the block and positionIn() the place inside it. Both depend on sorted blocks with no key twice,
 * and no block may be empty because its last entry is read. _size has to follow each insert and
 * removal.
 */
#include <vorn/key_index.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace vorn {

int KeyIndex::Entry::compare(KeyView key) const {
  // A value other than kText is the integer key itself; kText marks a text key, which sorts after
  // all integers.
  if (integer != kText) {
    if (!key.isInt) return -1;
    return integer < key.integer ? -1 : (integer > key.integer ? 1 : 0);
  }
  if (key.isInt) return 1;
  return compareKeys(this->key(), key);
}

int KeyIndex::Entry::compare(const Entry& other) const {
  if (other.integer != kText) return compare(KeyView(true, other.integer, {}));
  if (integer != kText) return -1;
  return compareKeys(key(), other.key());
}

KeyIndex::KeyIndex(std::vector<Block> sorted) : _blocks(std::move(sorted)) {
  for (const auto& block : _blocks) _size += block.size();
}

// An equal key does not follow, so assign() replaces the last entry rather than appending a
// duplicate.
bool KeyIndex::follows(const Entry& entry) const { return _size == 0 || back().compare(entry) < 0; }

// Finds the first block whose last key is not below the key. With blocks ending in 10, 20 and 30,
// both 15 and 20 give 1, and 35 gives 3, the past-the-end result that callers must check.
std::size_t KeyIndex::blockFor(KeyView key) const {
  const auto it = std::partition_point(_blocks.begin(), _blocks.end(),
                                       [&](const Block& block) { return block.back().compare(key) < 0; });
  return static_cast<std::size_t>(it - _blocks.begin());
}

std::size_t KeyIndex::positionIn(const Block& block, KeyView key) {
  const auto it = std::partition_point(block.begin(), block.end(),
                                       [&](const Entry& entry) { return entry.compare(key) < 0; });
  return static_cast<std::size_t>(it - block.begin());
}

const KeyIndex::Entry* KeyIndex::find(KeyView key) const {
  const std::size_t b = blockFor(key);
  if (b == _blocks.size()) return nullptr;
  const Block& block = _blocks[b];
  const std::size_t at = positionIn(block, key);
  // The position is inside the block, because the block's last key is not below the key and stops
  // the search at the latest.
  return block[at].compare(key) == 0 ? &block[at] : nullptr;
}

// Returns the entry that was replaced, or an empty one if the key is new.
KeyIndex::Entry KeyIndex::assign(Entry entry) {
  const KeyView key = entry.key();
  if (follows(key)) {
    if (_blocks.empty() || _blocks.back().size() >= kBlockMax) {
      _blocks.emplace_back().reserve(kBlockMax);
    }
    _blocks.back().push_back(std::move(entry));
    ++_size;
    return {};
  }
  // Not past the last key, so some block's last key is not below it.
  const std::size_t b = blockFor(key);
  Block& block = _blocks[b];
  const std::size_t at = positionIn(block, key);
  if (block[at].compare(key) == 0) return std::exchange(block[at], std::move(entry));
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  ++_size;
  if (block.size() > kBlockMax) {
    // Split in halves, so inserts in the middle of the keys stay cheap.
    Block upper;
    upper.reserve(kBlockMax);
    const auto middle = block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2);
    upper.assign(std::make_move_iterator(middle), std::make_move_iterator(block.end()));
    block.erase(middle, block.end());
    // Comes last because inserting may move the blocks, after which the reference to the lower
    // half is no longer valid. With a limit of 4, five entries split into 2 and 3.
    _blocks.insert(_blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
  }
  return {};
}

KeyIndex::Entry KeyIndex::erase(KeyView key) {
  const std::size_t b = blockFor(key);
  if (b == _blocks.size()) return {};
  Block& block = _blocks[b];
  const std::size_t at = positionIn(block, key);
  if (block[at].compare(key) != 0) return {};
  Entry removed = std::move(block[at]);
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(at));
  --_size;
  if (block.empty()) _blocks.erase(_blocks.begin() + static_cast<std::ptrdiff_t>(b));
  return removed;
}

// The run must be sorted, as only its first key is checked against the index. If that key does not
// follow the last one, the entries go in singly and replace equal keys.
void KeyIndex::addRun(Block&& run) {
  if (run.empty()) return;
  if (!follows(run.front())) {
    for (auto& entry : run) assign(std::move(entry));
    return;
  }
  // Counted before the run's entries are moved away.
  _size += run.size();
  // A short run fills up the last block rather than standing alone.
  if (!_blocks.empty() && run.size() < kBlockMax / 4 && _blocks.back().size() + run.size() <= kBlockMax) {
    Block& last = _blocks.back();
    last.insert(last.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    return;
  }
  if (run.size() <= kBlockMax) {
    _blocks.push_back(std::move(run));
    return;
  }
  // Cuts a long run into full blocks and a remainder: with a limit of 100, 250 entries become 100,
  // 100 and 50.
  for (std::size_t from = 0; from < run.size(); from += kBlockMax) {
    const auto first = run.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = run.begin() + static_cast<std::ptrdiff_t>(std::min(run.size(), from + kBlockMax));
    _blocks.emplace_back(std::make_move_iterator(first), std::make_move_iterator(last));
  }
}

}  // namespace vorn
