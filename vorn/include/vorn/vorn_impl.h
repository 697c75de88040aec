#pragma once

#include <vorn/backend_manager.h>
#include <vorn/box.h>
#include <vorn/box_base.h>
#include <vorn/executor.h>
#include <vorn/file_system.h>
#include <vorn/future.h>
#include <vorn/type_registry.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// What an open does with records whose frames pass their checksums but
// cannot be decoded (UndecodableBoxError).
enum class UndecodableRecords {
  FailTheOpen,  // the open fails; the records stay in the file
  SetAside,     // they move to "<box file>.bad-<UTC yyyyMMdd-HHmmss>" and the rest opens
};

// The store itself, one per process: it keeps the folder where every box's
// file lives, hands out the open box for a name (opening it on first use),
// and owns the registry of type adapters that encode and decode the boxes'
// records. Everything runs on the executor's thread.
class VornImpl : public TypeRegistry {
 public:
  explicit VornImpl(std::shared_ptr<Executor> executor,
                    std::shared_ptr<io::FileSystem> fs = io::posixFileSystem());
  ~VornImpl() override;

  // Later opens store their files in `path` (created by the first open).
  void init(std::string path);
  const std::optional<std::string>& homeFolder() const { return _homeFolder; }

  // The open box of that name, opening and loading its file first when
  // needed. Names are lower-cased; only a-z, 0-9, "_", "-" and "." (not
  // first) may form a box name, as it becomes a file name.
  template <class E>
  Future<Box<E>> openBox(const std::string& name,
                         UndecodableRecords undecodable = UndecodableRecords::FailTheOpen) {
    Promise<Box<E>> promise;
    auto core = openBoxCore(name, boxValueType<E>(), undecodable);
    core.onComplete([core, promise]() mutable {
      if (auto error = core.error()) {
        promise.setError(error);
      } else {
        promise.setValue(Box<E>(core.get()));
      }
    });
    return promise.future();
  }

  // An already open box of value type E.
  template <class E>
  Box<E> box(const std::string& name) const {
    return Box<E>(boxCore(name, boxValueType<E>()));
  }

  bool isBoxOpen(const std::string& name) const;

  // Untyped access for code that works on any box.
  Future<BoxPtr> openBoxCore(const std::string& name, const BoxValueType& valueType,
                             UndecodableRecords undecodable = UndecodableRecords::FailTheOpen);
  BoxPtr boxCore(const std::string& name, const BoxValueType& valueType) const;
  void unregisterBox(const std::string& name);
  BoxPtr getBoxWithoutCheckInternal(const std::string& name) const;

  // Completes once every file task of every box queued so far has ended.
  Future<void> flush();
  // For the end of the process: runs the executor until flush() completed.
  void flushNow();

  VornListPtr createVornList(std::string boxName, std::vector<Key> keys) const override;

  Executor& executor() { return *_executor; }
  const std::shared_ptr<Executor>& executorPtr() const { return _executor; }
  // A box of that name is being closed; a new open of it waits for that.
  void trackClosing(const std::string& name, Future<void> closed);

  // The lower-cased name, or VornError when it cannot be a file name.
  static std::string checkedBoxName(const std::string& name);

 private:
  void finishOpen(const std::string& name, const BoxValueType& valueType, UndecodableRecords undecodable,
                  Promise<BoxPtr> promise);

  std::shared_ptr<Executor> _executor;
  std::shared_ptr<io::FileSystem> _fs;
  std::optional<std::string> _homeFolder;
  BackendManager _backendManager;
  std::map<std::string, BoxPtr> _openBoxes;
  std::map<std::string, Future<BoxPtr>> _pendingOpens;
  std::map<std::string, Future<void>> _closing;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vorn
