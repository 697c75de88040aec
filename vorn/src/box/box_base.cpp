/*
 * Runs a box whose reads are answered from the keystore in memory and whose writes change the
 * keystore first and the backend second. The write methods turn their arguments into frames and
 * end in writeBatch(), which opens a keystore transaction and commits or cancels it once the
 * backend reports back. A commit may start a compaction, which the write then waits for. On a
 * closed box the reads throw, while the writes return a failed future.
 */
#include <vorn/box_base.h>
#include <vorn/box_file_error.h>
#include <vorn/vorn_impl.h>

namespace vorn {

BoxBase::BoxBase(std::string name, BoxValueType valueType, VornImpl& store,
                 std::shared_ptr<StorageBackend> backend, CompactionStrategy strategy)
    : _name(std::move(name)),
      _valueType(std::move(valueType)),
      _store(store),
      _backend(std::move(backend)),
      _strategy(std::move(strategy)),
      _keystore(this, [executor = store.executorPtr()](std::function<void()> job) {
        // The job goes through the captured executor pointer, so posting an event does not need
        // the store.
        executor->post(std::move(job));
      }) {}

BoxBase::~BoxBase() { _link.clear(); }

void BoxBase::initialize() { _backend->initialize(&_store, _keystore); }

const std::string& BoxBase::path() const { return _backend->path(); }

void BoxBase::checkOpen() const {
  if (!_open) throw VornError(kBoxClosed);
}

Value BoxBase::get(const Key& key) const {
  checkOpen();
  return _keystore.value(key);
}

bool BoxBase::containsKey(const Key& key) const {
  checkOpen();
  return _keystore.containsKey(key);
}

std::vector<Key> BoxBase::keys() const {
  checkOpen();
  return _keystore.getKeys();
}

std::vector<Value> BoxBase::values() const {
  checkOpen();
  return _keystore.getValues();
}

std::size_t BoxBase::length() const {
  checkOpen();
  return _keystore.length();
}

const Keystore::Index& BoxBase::entries() const {
  checkOpen();
  return _keystore.entries();
}

Future<void> BoxBase::put(Key key, Value value) {
  return writeBatch(FrameBatch(Frame::put(std::move(key), std::move(value))));
}

Future<void> BoxBase::putAgain(const Key& key, const Record& object) {
  try {
    checkOpen();
  } catch (...) {
    return Future<void>::failed(std::current_exception());
  }
  // A bound object is the value under its key (the keystore unbinds it when
  // it leaves), so the pointer is found there.
  Value current = _keystore.value(key);
  const auto* record = current.getIf<RecordPtr>();
  // Compares addresses, not contents: an equal copy of the stored record is refused, and so is a
  // key with no value, since the lookup then yields null.
  if (!record || record->get() != &object) {
    return Future<void>::failed(std::make_exception_ptr(VornError("This object is currently not in a box.")));
  }
  return put(key, std::move(current));
}

// All pairs form one batch, so they are committed or cancelled together. If a key occurs twice,
// the later value wins.
Future<void> BoxBase::putAll(std::vector<std::pair<Key, Value>> entries) {
  std::vector<FramePtr> frames;
  frames.reserve(entries.size());
  for (auto& [key, value] : entries) frames.push_back(Frame::put(std::move(key), std::move(value)));
  return writeBatch(FrameBatch(std::move(frames)));
}

Future<std::int64_t> BoxBase::add(Value value) {
  try {
    checkOpen();
    // The number is used up here, whether or not the write succeeds: if adding under key 7 fails,
    // the next add gets 8.
    std::int64_t key = _keystore.autoIncrement();
    Promise<std::int64_t> promise;
    auto written = put(key, std::move(value));
    written.onComplete([written, promise, key]() mutable {
      if (auto error = written.error()) {
        promise.setError(error);
      } else {
        promise.setValue(key);
      }
    });
    return promise.future();
  } catch (...) {
    return Future<std::int64_t>::failed(std::current_exception());
  }
}

Future<void> BoxBase::deleteAll(const std::vector<Key>& keys) {
  try {
    checkOpen();
  } catch (...) {
    return Future<void>::failed(std::current_exception());
  }
  std::vector<FramePtr> frames;
  for (const auto& key : keys) {
    // Absent keys get no frame: deleting 1, 2 and 3 when only 2 is stored writes a single
    // deletion.
    if (_keystore.containsKey(key)) frames.push_back(Frame::deletion(key));
  }
  if (frames.empty()) return Future<void>::ready();
  return writeBatch(FrameBatch(std::move(frames)));
}

Future<void> BoxBase::writeBatch(FrameBatch batch) {
  try {
    checkOpen();
    // Checks the batch, applies it in memory and queues what is needed to undo it, so readers see
    // the new values before the backend has them. It returns false if nothing changed, and then
    // nothing is written. A refused key or object throws and becomes a failed future.
    if (!_keystore.beginTransaction(batch.frames())) return Future<void>::ready();
  } catch (...) {
    return Future<void>::failed(std::current_exception());
  }
  Promise<void> promise;
  // Holding self keeps the box alive until the backend answers, which requires that a shared_ptr
  // owns it. Commit and cancel both act on the oldest queued transaction, so the backend must call
  // back in the order in which batches were handed over.
  auto done = [self = shared_from_this(), promise](std::exception_ptr error) mutable {
    if (error) {
      // Memory is rolled back before the promise fails, so an error handler already sees the
      // former values, unless a later batch changed the same keys.
      self->_keystore.cancelTransaction();
      promise.setError(error);
      return;
    }
    self->_keystore.commitTransaction();
    if (!self->compactionDue()) {
      promise.setValue();
      return;
    }
    // The write reports its own result; a compaction it triggered only delays it.
    auto compacted = self->compact();
    compacted.onComplete([compacted, promise, name = self->_name]() mutable {
      if (auto error = compacted.error()) {
        auto& sink = unobservedErrorSink();
        if (sink) sink("compaction of box \"" + name + "\" failed: " + describe(error));
      }
      promise.setValue();
    });
  };
  _backend->writeFrames(std::move(batch), std::move(done));
  return promise.future();
}

bool BoxBase::compactionDue() const {
  // A write that was queued before close() does not compact a closed box.
  return _open && _strategy(static_cast<std::int64_t>(_keystore.length()), _keystore.deletedEntries());
}

Future<void> BoxBase::compact() {
  try {
    checkOpen();
  } catch (...) {
    return Future<void>::failed(std::current_exception());
  }
  // With no replaced or deleted entries a rewrite would gain nothing.
  if (!_backend->supportsCompaction() || _keystore.deletedEntries() == 0) return Future<void>::ready();
  Promise<void> promise;
  auto copied = _backend->compact();
  copied.onComplete([self = shared_from_this(), copied, promise]() mutable {
    if (auto error = copied.error()) {
      promise.setError(error);
      return;
    }
    // Reset only on success: after a failure the count stands, so a later write can trigger
    // compaction again.
    self->_keystore.resetDeletedEntries();
    promise.setValue();
  });
  return promise.future();
}

Future<void> BoxBase::close() {
  if (!_open) return Future<void>::ready();
  // Cleared first, so that calls made from here on are refused while the backend is still closing.
  _open = false;
  _keystore.close();
  _store.unregisterBox(_name);
  auto closed = _backend->close();
  // The name was unregistered before the backend finished, so the store also gets the pending
  // future under that name.
  _store.trackClosing(_name, closed);
  return closed;
}

Future<void> BoxBase::flush() { return _backend->whenIdle(); }

}  // namespace vorn
