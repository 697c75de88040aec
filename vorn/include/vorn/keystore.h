#pragma once

#include <vorn/change_notifier.h>
#include <vorn/frame.h>
#include <vorn/key.h>
#include <vorn/key_index.h>
#include <vorn/load_arena.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn {

class BoxBase;
class BoxBindable;
class TypeRegistry;

// One batch whose append to the file is under way. Only a rollback looks keys
// up, so the set of added keys is built then, not for every write.
struct KeyTransaction {
  std::vector<Key> addedKeys;                            // keys given a value, batch order (may repeat)
  std::unordered_map<Key, FramePtr, KeyHash> oldFrames;  // what the batch replaced or deleted

  bool adds(const Key& key);
  // Empties it for the next batch; small buffers are kept.
  void reset();

 private:
  std::unordered_set<Key, KeyHash> _addedSet;
  bool _addedSetBuilt = false;
};

// The in-memory index of one open box: every live key with its latest frame, in
// key order (integers ascending, then texts in UTF-16 order). Counts garbage
// frames for compaction, hands out auto-increment keys, applies batches as
// transactions that a failed append rolls back, binds persisted objects to
// their box and key, and publishes change events.
class Keystore {
 public:
  using Index = KeyIndex;

  // box identifies the owning box for persisted objects (may be null in tests);
  // post runs change listeners later (see ChangeNotifier).
  explicit Keystore(BoxBase* box = nullptr, ChangeNotifier::Post post = {});

  // Applies one frame; returns the frame it replaced or removed, or null.
  // Used directly when a box file is loaded (notify off). Throws the binding
  // errors before the index changes.
  FramePtr insert(const FramePtr& frame, bool notify = true);

  // A loaded frame waiting to be sorted in, with its key as a number made
  // once: the integer, or a text's first bytes (those sort after every
  // integer). Sorting on it, few comparisons reach into the frames' bytes,
  // which lie all over memory.
  struct LoadedKey {
    std::uint64_t rank;
    const std::uint8_t* frame;
    bool text;
  };
  static LoadedKey loadedKeyOf(const Index::Entry& entry);

  // Loading a file: expects about `live` values.
  void beginLoad(std::size_t live);
  // Takes in a run of loaded live values, none of whose keys is in the index or an earlier run: sorted by
  // key and already in index blocks, or else each entry's loadedKeyOf() in no order. Its entries point into
  // bytes (size bytes long), which the keystore keeps until none of them needs its own any more: each
  // entry until its value is decoded into a record, which it keeps instead, or until its key changes.
  // Their values decode with registry when read. The auto-increment counter learns the largest key from
  // addLoadedGarbage().
  void insertLoaded(std::vector<Index::Block> sorted, std::span<const LoadedKey> unsorted, LoadedBytes bytes,
                    std::size_t size, const TypeRegistry* registry);
  // Puts the loaded runs in key order into the index, in full blocks.
  // decodeInArena: the box is a large one, whose records decoded on their
  // first read take their memory from an arena of the keystore's own (its
  // pages come in far fewer faults than the heap's).
  void endLoad(bool decodeInArena = false);

  // Applies a batch at once; readers see it immediately. Every key, and every
  // persisted object's binding, is checked first: on VornError nothing has
  // changed. Returns false (and queues nothing) when the batch changed nothing.
  bool beginTransaction(std::span<const FramePtr> frames);
  // A braced list of frames converts to a vector, not to a span.
  bool beginTransaction(const std::vector<FramePtr>& frames) { return beginTransaction(std::span(frames)); }
  // The oldest queued batch reached the file.
  void commitTransaction();
  // The oldest queued batch failed: undo it, keeping later batches' changes.
  void cancelTransaction();
  std::size_t pendingTransactions() const { return _queuedEnd - _queuedBegin; }

  // The next integer key (0 for an empty box); the counter rises at once.
  std::int64_t autoIncrement();
  std::int64_t autoIncrementCounter() const { return _autoIncrementCounter; }

  // A loaded file's replaced and deleted frames, and the largest integer key
  // it ever gave a value (for auto-increment keys).
  void addLoadedGarbage(std::int64_t frames, std::int64_t largestIntKey);

  std::int64_t deletedEntries() const { return _deletedEntries; }
  void resetDeletedEntries() { _deletedEntries = 0; }

  std::size_t length() const { return _index.size(); }
  bool isEmpty() const { return _index.empty(); }
  bool containsKey(const Key& key) const { return _index.contains(key); }
  // The key's frame, or null.
  FramePtr get(const Key& key) const;
  // The key's value, or null; no frame is made for a loaded one.
  Value value(const Key& key) const;
  // Key order; iterate entries() with valueOf() to avoid copies.
  const Index& entries() const { return _index; }
  // An entry's value; a loaded record is decoded and bound to this box on
  // its first read.
  Value valueOf(const Index::Entry& entry) const;
  std::vector<Key> getKeys() const;
  std::vector<Value> getValues() const;
  std::vector<FramePtr> frames() const;

  ChangeNotifier& notifier() { return _notifier; }
  void close() { _notifier.close(); }

 private:
  // Binds the persisted object a new value holds, if any, to this box and
  // key; throws when it belongs to another box or key. Returns the object.
  BoxBindable* bind(const Frame& frame);
  FramePtr frameOf(const Index::Entry& entry) const;
  // The value of an entry that left the index: a loaded record never read
  // is decoded, but not bound.
  Value formerValue(const Index::Entry& entry) const;
  Value decode(const Index::Entry& entry) const;
  // The persisted object a key's value is right now, or null; decodes nothing.
  BoxBindable* currentObject(const Key& key) const;
  static BoxBindable* objectOf(const Index::Entry& entry);
  void checkBatch(std::span<const FramePtr> frames) const;
  void putBack(const FramePtr& oldFrame);
  // An empty slot after the queued batches; queued only once _queuedEnd moves.
  KeyTransaction& spareTransaction();
  void popTransaction();
  std::span<KeyTransaction> queued() {
    return std::span(_transactions).subspan(_queuedBegin, _queuedEnd - _queuedBegin);
  }

  // From the arena while one is in use.
  using Loading = std::vector<LoadedKey, LoadAllocator<LoadedKey>>;
  static void sortLoaded(Loading& frames);

  // The bytes of one loaded run, freed once none of its entries needs them.
  struct LoadedRun {
    LoadedBytes bytes;  // null once freed
    const std::uint8_t* begin = nullptr;
    std::size_t size = 0;
    std::size_t holders = 0;  // entries that still point into them
  };
  // A loaded entry no longer needs the bytes of its frame there.
  void releaseLoaded(const std::uint8_t* frame) const;
  // A copy of a loaded frame's length and key, which is all of it that an
  // entry still reads once its record is decoded.
  const std::uint8_t* copyLengthAndKey(const std::uint8_t* frame) const;

  BoxBase* _box;
  Index _index;
  const TypeRegistry* _registry = nullptr;
  // By address once the load ended; a read frees a run, so they are mutable.
  mutable std::vector<LoadedRun> _runs;
  // The copies of copyLengthAndKey(), in chunks that last as long as the
  // keystore; a loaded entry makes at most one.
  mutable std::vector<LoadedBytes> _keyChunks;
  mutable std::size_t _keyChunkSize = 0;
  mutable std::size_t _keyChunkLeft = 0;
  std::unique_ptr<LoadArena> _decodeArena;
  // The frames of runs loaded in no key order, from the first such run on;
  // sorted in at the end of the load.
  Loading _loading;
  std::size_t _expectedLive = 0;
  std::int64_t _deletedEntries = 0;
  std::int64_t _autoIncrementCounter = -1;
  // The queued batches, oldest first, are _transactions[_queuedBegin,
  // _queuedEnd); the other slots are empty and reused, so a write awaited at
  // a time allocates no transaction.
  std::vector<KeyTransaction> _transactions;
  std::size_t _queuedBegin = 0;
  std::size_t _queuedEnd = 0;
  ChangeNotifier _notifier;
};

// The persisted object a value holds, or null.
BoxBindable* bindableOf(const Value& value);

}  // namespace vorn
