#pragma once

#include <vorn/executor.h>
#include <vorn/file_system.h>

#include <memory>
#include <optional>
#include <string>

namespace vorn {

class StorageBackendVm;

// Finds or creates the files of a box and finishes an interrupted compaction.
class BackendManager {
 public:
  BackendManager(std::shared_ptr<io::FileSystem> fs, std::shared_ptr<Executor> executor);

  // An opened, not yet initialised backend for the box `name` (already
  // lower-cased and checked) in the home folder. The box's lock is taken
  // first, so a copy that another process is still writing is never touched.
  std::shared_ptr<StorageBackendVm> open(const std::string& name,
                                         const std::optional<std::string>& homeFolder);

  // Runs with the box's lock held: returns the data file's path.
  std::string findVornFileAndCleanUp(const std::string& name, const std::string& folder);

  char separator() const { return io::pathSeparator(); }

 private:
  std::shared_ptr<io::FileSystem> _fs;
  std::shared_ptr<Executor> _executor;
};

}  // namespace vorn
