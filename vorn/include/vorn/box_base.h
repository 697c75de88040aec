#pragma once

#include <vorn/box_link.h>
#include <vorn/future.h>
#include <vorn/key.h>
#include <vorn/keystore.h>
#include <vorn/storage_backend.h>
#include <vorn/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace vorn {

class VornImpl;

using CompactionStrategy = std::function<bool(std::int64_t entries, std::int64_t deletedEntries)>;

// The value type a box was opened with, for the type check of box().
struct BoxValueType {
  std::type_index type;
  std::string name;  // as shown in "Box<name>"
};

// One open box, untyped: reads come from the keystore at once, writes change
// it at once and then go to the file in call order. Box<E> is the typed face.
// Every operation but close() fails with "Box has already been closed." once
// the box is closed; the asynchronous ones through their future.
class BoxBase : public std::enable_shared_from_this<BoxBase> {
 public:
  BoxBase(std::string name, BoxValueType valueType, VornImpl& store, std::shared_ptr<StorageBackend> backend,
          CompactionStrategy strategy);
  ~BoxBase();
  BoxBase(const BoxBase&) = delete;
  BoxBase& operator=(const BoxBase&) = delete;

  // Loads the data file (part of openBox).
  void initialize();

  const std::string& name() const { return _name; }
  const BoxValueType& valueType() const { return _valueType; }
  bool isOpen() const { return _open; }
  const std::string& path() const;

  // The value under the key, or null.
  Value get(const Key& key) const;
  bool containsKey(const Key& key) const;
  std::vector<Key> keys() const;
  std::vector<Value> values() const;
  std::size_t length() const;
  // Key order; no copies.
  const Keystore::Index& entries() const;

  Future<void> put(Key key, Value value);
  // A persisted object's save(): stores again the record under key, which
  // must be that object.
  Future<void> putAgain(const Key& key, const Record& object);
  Future<void> putAll(std::vector<std::pair<Key, Value>> entries);
  // Stores under the next auto-increment key and gives that key.
  Future<std::int64_t> add(Value value);
  Future<void> deleteAll(const std::vector<Key>& keys);
  Future<void> compact();
  Future<void> close();
  // Completes once every file task queued so far has ended.
  Future<void> flush();

  Keystore& keystore() { return _keystore; }
  const Keystore& keystore() const { return _keystore; }
  ChangeNotifier& changes() { return _keystore.notifier(); }
  // What persisted objects keep of the box: it learns when the box is gone.
  const BoxLink& link() const { return _link; }

 private:
  void checkOpen() const;
  Future<void> writeBatch(FrameBatch batch);
  bool compactionDue() const;

  std::string _name;
  BoxValueType _valueType;
  VornImpl& _store;
  std::shared_ptr<StorageBackend> _backend;
  CompactionStrategy _strategy;
  bool _open = true;
  BoxLink _link = BoxLink::anchor(this);
  Keystore _keystore;
};

using BoxPtr = std::shared_ptr<BoxBase>;

}  // namespace vorn
