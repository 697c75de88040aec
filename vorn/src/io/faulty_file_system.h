#pragma once

#include <vorn/file_system.h>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace vorn::io {

// Thrown by every operation once a simulated crash happened: the "process" is
// gone and nothing it does reaches the disk any more.
class SimulatedCrash : public std::runtime_error {
 public:
  SimulatedCrash() : std::runtime_error("simulated crash") {}
};

// One mutating file operation as the fault hook sees it.
struct FileOp {
  enum Kind { Write, Truncate, Sync, Rename, Remove, Create, Lock, SyncFolder };
  Kind kind;
  std::string path;
  size_t bytes = 0;  // Write: the number of bytes asked for
};

// What the hook wants done with an operation.
struct FaultAction {
  enum Kind { Proceed, Fail, Short, Crash };
  Kind kind = Proceed;
  size_t bytes = 0;  // Short and Crash of a Write: bytes that still reach the file

  static FaultAction proceed() { return {}; }
  static FaultAction fail() { return {Fail, 0}; }
  static FaultAction shortWrite(size_t n) { return {Short, n}; }
  static FaultAction crash(size_t n = 0) { return {Crash, n}; }
};

// A file system over another one that fails, cuts short or "crashes" chosen
// operations; reads pass through until a crash.
class FaultyFileSystem final : public FileSystem {
 public:
  using Hook = std::function<FaultAction(const FileOp&)>;

  explicit FaultyFileSystem(std::shared_ptr<FileSystem> base, Hook hook = {});

  void setHook(Hook hook) { hook_ = std::move(hook); }
  bool crashed() const { return crashed_; }
  size_t operations() const { return operations_; }  // mutating operations seen so far

  std::unique_ptr<RandomAccessFile> open(const std::string& path, OpenMode mode) override;
  bool exists(const std::string& path) override;
  void createFolders(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  std::vector<uint8_t> readAll(const std::string& path) override;
  void syncFolder(const std::string& path) override;
  std::unique_ptr<FileLock> tryLock(const std::string& path) override;

  // Asks the hook about an operation; throws for Fail and Crash (after
  // letting a crashing write put its first bytes down through `partial`).
  FaultAction check(const FileOp& op, const std::function<void(size_t)>& partial = {});
  void checkAlive() const;

 private:
  std::shared_ptr<FileSystem> base_;
  Hook hook_;
  // Read by reads on any thread (a damaged tail is kept aside on its own
  // thread while the box loads).
  std::atomic<bool> crashed_{false};
  size_t operations_ = 0;
};

}  // namespace vorn::io
