#include <vorn/binary_reader.h>
#include <vorn/box_bindable.h>
#include <vorn/keystore.h>
#include <vorn/vorn_error.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

namespace vorn {

namespace {

[[noreturn]] void throwTwoBoxes() {
  throw VornError("The same instance of an VornObject cannot be stored in two different boxes.");
}

[[noreturn]] void throwTwoKeys(const Key& bound, const Key& key) {
  throw VornError("The same instance of an VornObject cannot be stored with two different keys (\"" +
                  bound.toString() + "\" and \"" + key.toString() + "\").");
}

}  // namespace

BoxBindable* bindableOf(const Value& value) {
  auto* record = value.getIf<RecordPtr>();
  return record ? dynamic_cast<BoxBindable*>(record->get()) : nullptr;
}

bool KeyTransaction::adds(const Key& key) {
  if (!_addedSetBuilt) {
    _addedSet.insert(addedKeys.begin(), addedKeys.end());
    _addedSetBuilt = true;
  }
  return _addedSet.count(key) != 0;
}

void KeyTransaction::reset() {
  // A large batch's buffers go with it rather than stay with an idle box.
  constexpr std::size_t kKeptKeys = 64;
  if (addedKeys.capacity() > kKeptKeys) {
    addedKeys = {};
  } else {
    addedKeys.clear();
  }
  // Most batches replaced nothing and were never rolled back.
  if (oldFrames.bucket_count() > kKeptKeys) {
    oldFrames = {};
  } else if (!oldFrames.empty()) {
    oldFrames.clear();
  }
  if (_addedSetBuilt) _addedSet = {};
  _addedSetBuilt = false;
}

Keystore::Keystore(BoxBase* box, ChangeNotifier::Post post) : _box(box), _notifier(std::move(post)) {}

FramePtr Keystore::get(const Key& key) const {
  const Index::Entry* entry = _index.find(key);
  return entry ? frameOf(*entry) : nullptr;
}

Value Keystore::value(const Key& key) const {
  const Index::Entry* entry = _index.find(key);
  return entry ? valueOf(*entry) : Value();
}

Value Keystore::decode(const Index::Entry& entry) const {
  std::optional<LoadArena::Use> use;
  if (_decodeArena) use.emplace(*_decodeArena);
  const std::uint32_t length = entry.loadedLength();
  BinaryReader body(std::span(entry.loaded + 4, length - 8), _registry);
  body.readKey();
  return body.read();
}

Value Keystore::valueOf(const Index::Entry& entry) const {
  if (!entry.loaded) return entry.frame->value;
  if (entry.frame) return Value(entry.frame.record());
  Value value = decode(entry);
  if (const auto* record = value.getIf<RecordPtr>()) {
    // Never bound before: a new object.
    if (auto* object = dynamic_cast<BoxBindable*>(record->get()))
      object->bindToBox(_box, entry.key().toKey());
    // The record stands for the value from now on; its bytes can go.
    const std::uint8_t* bytes = entry.loaded;
    entry.loaded = copyLengthAndKey(bytes);
    entry.frame = Index::Held::record(*record);
    releaseLoaded(bytes);
  }
  return value;
}

const std::uint8_t* Keystore::copyLengthAndKey(const std::uint8_t* frame) const {
  const std::size_t size = 4 + (frame[4] == 0x00 ? 5 : 2 + std::size_t{frame[5]});
  if (_keyChunkLeft < size) {
    // Small boxes take small chunks; a key is at most 261 bytes.
    constexpr std::size_t kFirst = 512, kLargest = 64 << 10;
    const std::size_t chunk = _keyChunks.empty() ? kFirst : std::min(kLargest, 2 * _keyChunkSize);
    std::optional<LoadArena::Use> use;
    if (_decodeArena) use.emplace(*_decodeArena);
    _keyChunks.push_back(allocateLoadedBytes(chunk));
    _keyChunkSize = chunk;
    _keyChunkLeft = chunk;
  }
  std::uint8_t* copy = _keyChunks.back().get() + (_keyChunkSize - _keyChunkLeft);
  std::memcpy(copy, frame, size);
  _keyChunkLeft -= size;
  return copy;
}

void Keystore::releaseLoaded(const std::uint8_t* frame) const {
  const std::less<const std::uint8_t*> before;
  auto run = std::upper_bound(_runs.begin(), _runs.end(), frame,
                              [&](const std::uint8_t* p, const LoadedRun& r) { return before(p, r.begin); });
  if (run == _runs.begin()) return;
  --run;
  if (!before(frame, run->begin + run->size) || run->holders == 0) return;
  if (--run->holders == 0) LoadArena::release(run->bytes.release(), run->size);
}

Value Keystore::formerValue(const Index::Entry& entry) const {
  if (!entry.loaded) return entry.frame->value;
  if (entry.frame) return Value(entry.frame.record());
  return decode(entry);
}

FramePtr Keystore::frameOf(const Index::Entry& entry) const {
  if (!entry.loaded) return entry.frame.frame();
  return std::make_shared<Frame>(Frame{entry.key().toKey(), valueOf(entry), false, entry.loadedLength(), -1});
}

BoxBindable* Keystore::objectOf(const Index::Entry& entry) {
  if (!entry) return nullptr;
  if (!entry.loaded) return bindableOf(entry.frame->value);
  // A record never read cannot be bound anywhere else.
  return entry.frame ? dynamic_cast<BoxBindable*>(entry.frame.recordPointer()) : nullptr;
}

BoxBindable* Keystore::currentObject(const Key& key) const {
  const Index::Entry* entry = _index.find(key);
  return entry ? objectOf(*entry) : nullptr;
}

BoxBindable* Keystore::bind(const Frame& frame) {
  BoxBindable* object = bindableOf(frame.value);
  if (!object) return nullptr;
  if (object->boundBox()) {
    if (object->boundBox() != _box) throwTwoBoxes();
    auto bound = object->boundKey();
    if (bound && !(*bound == frame.key)) throwTwoKeys(*bound, frame.key);
  }
  object->bindToBox(_box, frame.key);
  return object;
}

void Keystore::beginLoad(std::size_t live) { _expectedLive = live; }

namespace {

// The first eight bytes of a text as a number that orders texts as
// compareKeys() does, as far as those bytes tell: bytes compare as in
// utf8::compareAsUtf16 (0xEE and 0xEF, the lead bytes of U+E000 to U+FFFF,
// after every other lead byte), a shorter text before a longer one.
std::uint64_t textRank(std::string_view text) {
  std::uint64_t rank = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    std::uint64_t b = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
    if (b == 0xEE || b == 0xEF) b += 0x10;
    rank = (rank << 8) | b;
  }
  return rank;
}

}  // namespace

Keystore::LoadedKey Keystore::loadedKeyOf(const Index::Entry& entry) {
  if (entry.integer != Index::Entry::kText)
    return {static_cast<std::uint64_t>(entry.integer), entry.loaded, false};
  return {textRank(Index::Entry::loadedKey(entry.loaded).text), entry.loaded, true};
}

void Keystore::sortLoaded(Loading& frames) {
  std::sort(frames.begin(), frames.end(), [](const LoadedKey& a, const LoadedKey& b) {
    if (a.text != b.text) return b.text;
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.text && compareKeys(Index::Entry::loadedKey(a.frame), Index::Entry::loadedKey(b.frame)) < 0;
  });
}

void Keystore::insertLoaded(std::vector<Index::Block> sorted, std::span<const LoadedKey> unsorted,
                            LoadedBytes bytes, std::size_t size, const TypeRegistry* registry) {
  _registry = registry;
  std::size_t entries = unsorted.size();
  for (const auto& block : sorted) entries += block.size();
  if (entries == 0) return;
  if (bytes) {
    const std::uint8_t* begin = bytes.get();
    _runs.push_back(LoadedRun{std::move(bytes), begin, size, entries});
  }
  if (!sorted.empty() && _loading.empty() && _index.follows(sorted.front().front())) {
    // In key order so far (integer keys as a box grows): the blocks go in
    // as they are.
    for (auto& block : sorted) _index.addRun(std::move(block));
    return;
  }
  // One sort at the end costs less than merging run by run into the index,
  // which also leaves its blocks half full.
  // A loaded entry is its bytes and nothing else yet: only those are kept.
  std::size_t count = unsorted.size();
  for (const auto& block : sorted) count += block.size();
  if (_loading.empty()) _loading.reserve(std::max(_expectedLive, _index.size() + count));
  _loading.insert(_loading.end(), unsorted.begin(), unsorted.end());
  for (const auto& block : sorted) {
    for (const auto& entry : block) _loading.push_back(loadedKeyOf(entry));
  }
}

void Keystore::endLoad(bool decodeInArena) {
  if (decodeInArena && !_decodeArena) _decodeArena = std::make_unique<LoadArena>();
  std::sort(_runs.begin(), _runs.end(), [](const LoadedRun& a, const LoadedRun& b) {
    return std::less<const std::uint8_t*>()(a.begin, b.begin);
  });
  if (_loading.empty()) return;
  // While a file loads the index holds loaded entries only.
  Loading all = std::move(_loading);
  _loading = {};
  for (const auto& entry : _index) all.push_back(loadedKeyOf(entry));
  sortLoaded(all);
  // Straight into blocks of the index, in key order.
  std::vector<Index::Block> blocks;
  blocks.reserve((all.size() + Index::kBlockMax - 1) / Index::kBlockMax);
  for (std::size_t from = 0; from < all.size(); from += Index::kBlockMax) {
    const std::size_t to = std::min(all.size(), from + Index::kBlockMax);
    Index::Block& block = blocks.emplace_back();
    block.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
      const LoadedKey& key = all[i];
      block.emplace_back(key.frame, key.text ? Index::Entry::kText : static_cast<std::int64_t>(key.rank));
    }
  }
  _index = Index(std::move(blocks));
}

FramePtr Keystore::insert(const FramePtr& frame, bool notify) {
  Index::Entry entry;
  BoxBindable* object = nullptr;
  if (frame->deleted) {
    entry = _index.erase(frame->key);
  } else {
    if (frame->key.isInt() && frame->key.asInt() > _autoIncrementCounter) {
      _autoIncrementCounter = frame->key.asInt();
    }
    object = bind(*frame);
    entry = _index.assign(frame);
  }
  FramePtr replaced;
  if (entry) {
    ++_deletedEntries;
    if (!entry.loaded) {
      replaced = entry.frame.frame();
    } else {
      replaced =
          std::make_shared<Frame>(Frame{frame->key, formerValue(entry), false, entry.loadedLength(), -1});
      if (!entry.frame) releaseLoaded(entry.loaded);
    }
    BoxBindable* old = bindableOf(replaced->value);
    if (old && old != object) old->dispose();
  }
  if (notify && _notifier.hasListeners() && (!frame->deleted || replaced)) {
    _notifier.publish(BoxEvent{frame->key, frame->value, frame->deleted});
  }
  return replaced;
}

// Checks a whole batch before it touches the index: every key must be
// storable, and every persisted object must end up under one key of this box,
// following the batch in order (a frame that replaces an object frees it).
void Keystore::checkBatch(std::span<const FramePtr> frames) const {
  // Without a persisted object among the new values no binding can fail.
  const bool objects = std::any_of(frames.begin(), frames.end(), [](const FramePtr& frame) {
    return !frame->deleted && bindableOf(frame->value);
  });
  if (!objects) {
    for (const auto& frame : frames) frame->key.validate();
    return;
  }
  struct Binding {
    bool elsewhere = false;
    std::optional<Key> key;
  };
  std::unordered_map<const BoxBindable*, Binding> planned;
  std::unordered_map<Key, BoxBindable*, KeyHash> batchValues;
  for (const auto& frame : frames) {
    frame->key.validate();
    BoxBindable* current = nullptr;
    if (auto it = batchValues.find(frame->key); it != batchValues.end()) {
      current = it->second;
    } else {
      current = currentObject(frame->key);
    }
    BoxBindable* object = frame->deleted ? nullptr : bindableOf(frame->value);
    if (object) {
      Binding state;
      if (auto it = planned.find(object); it != planned.end()) {
        state = it->second;
      } else if (object->boundBox()) {
        state = Binding{object->boundBox() != _box, object->boundKey()};
      }
      if (state.elsewhere) throwTwoBoxes();
      if (state.key && !(*state.key == frame->key)) throwTwoKeys(*state.key, frame->key);
      planned[object] = Binding{false, frame->key};
    }
    if (current && current != object) planned[current] = Binding{};
    batchValues[frame->key] = object;
  }
}

bool Keystore::beginTransaction(std::span<const FramePtr> frames) {
  checkBatch(frames);
  // Built in the buffers of a spare slot, queued in whatever slot is spare
  // once it is built.
  KeyTransaction transaction = std::move(spareTransaction());
  transaction.addedKeys.reserve(frames.size());
  // Whether a replaced frame is one of this batch's own: sorted addresses,
  // made only when a batch of several frames replaces something.
  std::vector<const Frame*> ownFrames;
  const auto isOwn = [&](const Frame* replaced) {
    if (frames.size() < 2) return false;
    if (ownFrames.empty()) {
      ownFrames.reserve(frames.size());
      for (const auto& frame : frames) ownFrames.push_back(frame.get());
      std::sort(ownFrames.begin(), ownFrames.end());
    }
    return std::binary_search(ownFrames.begin(), ownFrames.end(), replaced);
  };
  for (const auto& frame : frames) {
    if (!frame->deleted) transaction.addedKeys.push_back(frame->key);
    FramePtr replaced = insert(frame, true);
    // A key written twice in one batch keeps the frame from before the batch.
    if (replaced && !isOwn(replaced.get())) {
      transaction.oldFrames.try_emplace(frame->key, std::move(replaced));
    }
  }
  if (transaction.addedKeys.empty() && transaction.oldFrames.empty()) return false;
  spareTransaction() = std::move(transaction);
  ++_queuedEnd;
  return true;
}

KeyTransaction& Keystore::spareTransaction() {
  if (_queuedEnd == _transactions.size() && _queuedBegin >= _transactions.size() / 2 && _queuedBegin > 0) {
    // The queue never ran empty: the queued batches move to the front, the
    // empty slots behind them.
    std::rotate(_transactions.begin(), _transactions.begin() + static_cast<std::ptrdiff_t>(_queuedBegin),
                _transactions.begin() + static_cast<std::ptrdiff_t>(_queuedEnd));
    _queuedEnd -= _queuedBegin;
    _queuedBegin = 0;
  }
  if (_queuedEnd == _transactions.size()) _transactions.emplace_back();
  return _transactions[_queuedEnd];
}

void Keystore::popTransaction() {
  _transactions[_queuedBegin++].reset();
  if (_queuedBegin == _queuedEnd) _queuedBegin = _queuedEnd = 0;
}

void Keystore::commitTransaction() {
  if (_queuedBegin != _queuedEnd) popTransaction();
}

void Keystore::putBack(const FramePtr& oldFrame) {
  const Index::Entry failed = _index.assign(oldFrame);
  BoxBindable* object = bindableOf(oldFrame->value);
  // The failed write's object is out of the box again.
  if (BoxBindable* out = objectOf(failed); out && out != object) out->dispose();
  // The old object was unbound when it was replaced; it is stored again now.
  if (object) object->bindToBox(_box, oldFrame->key);
  _notifier.publish(BoxEvent{oldFrame->key, oldFrame->value, false});
}

void Keystore::cancelTransaction() {
  if (_queuedBegin == _queuedEnd) return;
  KeyTransaction failed = std::move(_transactions[_queuedBegin]);
  popTransaction();

  for (auto& [key, oldFrame] : failed.oldFrames) {
    KeyTransaction* later = nullptr;
    for (auto& t : queued()) {
      if (t.oldFrames.count(key) || t.adds(key)) {
        later = &t;
        break;
      }
    }
    if (later) {
      // A later batch changed the key again: it now restores to our old frame.
      later->oldFrames[key] = oldFrame;
    } else {
      putBack(oldFrame);
    }
  }

  std::unordered_set<Key, KeyHash> undone;
  for (const auto& key : failed.addedKeys) {
    if (!undone.insert(key).second) continue;  // written twice in the batch
    bool overrodeOld = failed.oldFrames.count(key) != 0;
    bool handled = false;
    for (auto& t : queued()) {
      if (auto it = t.oldFrames.find(key); it != t.oldFrames.end()) {
        if (!overrodeOld) t.oldFrames.erase(it);
        handled = true;
        break;
      }
      if (t.adds(key)) {
        handled = true;
        break;
      }
    }
    if (!handled && !overrodeOld) {
      if (BoxBindable* out = objectOf(_index.erase(key))) out->dispose();
      _notifier.publish(BoxEvent{key, Value(), true});
    }
  }
}

void Keystore::addLoadedGarbage(std::int64_t frames, std::int64_t largestIntKey) {
  _deletedEntries += frames;
  _autoIncrementCounter = std::max(_autoIncrementCounter, largestIntKey);
}

std::int64_t Keystore::autoIncrement() {
  if (_autoIncrementCounter >= Key::kMaxInt) {
    throw VornError("No auto-increment key left: the largest integer key is in use.");
  }
  return ++_autoIncrementCounter;
}

std::vector<Key> Keystore::getKeys() const {
  std::vector<Key> keys;
  keys.reserve(_index.size());
  for (const auto& entry : _index) keys.push_back(entry.key().toKey());
  return keys;
}

std::vector<Value> Keystore::getValues() const {
  std::vector<Value> values;
  values.reserve(_index.size());
  for (const auto& entry : _index) values.push_back(valueOf(entry));
  return values;
}

std::vector<FramePtr> Keystore::frames() const {
  std::vector<FramePtr> out;
  out.reserve(_index.size());
  for (const auto& entry : _index) out.push_back(frameOf(entry));
  return out;
}

}  // namespace vorn
