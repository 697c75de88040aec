/*
 * Opens a box's storage: makes the folder, takes the lock, settles which file holds the data, then
 * opens a backend on it. The lock comes before the file search because that search may delete or
 * rename files.
 */
#include "backend/console.h"
#include "backend/storage_backend_vm.h"

#include <vorn/backend_manager.h>
#include <vorn/vorn_error.h>

namespace vorn {

BackendManager::BackendManager(std::shared_ptr<io::FileSystem> fs, std::shared_ptr<Executor> executor)
    : _fs(std::move(fs)), _executor(std::move(executor)) {}

std::shared_ptr<StorageBackendVm> BackendManager::open(const std::string& name,
                                                       const std::optional<std::string>& homeFolder) {
  if (!homeFolder) throw VornError("You need to initialize Vorn or provide a path to store the box.");
  std::string folder = *homeFolder;
  // The size test keeps a folder that is just the separator from becoming empty.
  if (folder.size() > 1 && folder.back() == separator()) folder.pop_back();
  _fs->createFolders(folder);

  auto lock = _fs->tryLock(io::joinPath(folder, name + ".lock"));
  try {
    std::string dataPath = findVornFileAndCleanUp(name, folder);
    auto backend = std::make_shared<StorageBackendVm>(_fs, _executor, dataPath, std::move(lock));
    backend->open();
    return backend;
  } catch (...) {
    if (lock) lock->removeAndRelease();
    throw;
  }
}

std::string BackendManager::findVornFileAndCleanUp(const std::string& name, const std::string& folder) {
  const std::string data = io::joinPath(folder, name + ".vorn");
  const std::string copy = io::joinPath(folder, name + ".vornc");
  if (_fs->exists(data)) {
    if (_fs->exists(copy)) _fs->remove(copy);
    return data;
  }
  if (_fs->exists(copy)) {
    console::print("Restoring compacted file.");
    // The copy's content must be on disk before it takes the data file's name; syncing the folder
    // afterwards makes the new name survive a power failure.
    _fs->open(copy, io::OpenMode::ReadWrite)->sync();
    _fs->rename(copy, data);
    _fs->syncFolder(folder);
    return data;
  }
  _fs->open(data, io::OpenMode::ReadWrite);
  _fs->syncFolder(folder);
  return data;
}

}  // namespace vorn
