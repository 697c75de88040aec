/*
 * Puts a fault check in front of another file system. Calls that change something go through
 * FaultyFileSystem::check() before the base is touched, while reads only ask checkAlive(). The
 * files and locks handed out share the crash flag and operation count through a reference, so they
 * must not outlive the file system that made them.
 */
#include "io/faulty_file_system.h"

#include <algorithm>
#include <cerrno>

namespace vorn::io {

namespace {

class FaultyFile final : public RandomAccessFile {
 public:
  FaultyFile(FaultyFileSystem& fs, std::unique_ptr<RandomAccessFile> base, std::string path)
      : fs_(fs), base_(std::move(base)), path_(std::move(path)) {}

  uint64_t size() override {
    fs_.checkAlive();
    return base_->size();
  }
  size_t readAt(uint64_t offset, void* buffer, size_t n) override {
    fs_.checkAlive();
    return base_->readAt(offset, buffer, n);
  }
  void writeAt(uint64_t offset, const void* data, size_t n) override {
    // The callback runs only for a crashing write; the min keeps a byte count from the hook that
    // is larger than n from reading past the data.
    auto action =
        fs_.check({FileOp::Write, path_, n}, [&](size_t k) { base_->writeAt(offset, data, std::min(k, n)); });
    if (action.kind == FaultAction::Short) {
      // With 100 bytes asked and Short at 40, the first 40 reach the file and the caller still
      // gets ENOSPC.
      base_->writeAt(offset, data, std::min(action.bytes, n));
      throw FileError(ENOSPC, "write " + path_);
    }
    base_->writeAt(offset, data, n);
  }
  void truncate(uint64_t size) override {
    fs_.check({FileOp::Truncate, path_, 0});
    base_->truncate(size);
  }
  void sync() override {
    fs_.check({FileOp::Sync, path_, 0});
    base_->sync();
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<RandomAccessFile> base_;
  std::string path_;
};

class FaultyLock final : public FileLock {
 public:
  FaultyLock(FaultyFileSystem& fs, std::unique_ptr<FileLock> base, std::string path)
      : fs_(fs), base_(std::move(base)), path_(std::move(path)) {}
  void removeAndRelease() override {
    // A throw here leaves the lock file in place and the lock still held by base_.
    fs_.check({FileOp::Remove, path_, 0});
    base_->removeAndRelease();
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<FileLock> base_;
  std::string path_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<FileSystem> base, Hook hook)
    : base_(std::move(base)), hook_(std::move(hook)) {}

void FaultyFileSystem::checkAlive() const {
  if (crashed_) throw SimulatedCrash();
}

FaultAction FaultyFileSystem::check(const FileOp& op, const std::function<void(size_t)>& partial) {
  // Comes before the count, so operations refused after a crash neither reach the hook nor show up
  // in operations().
  checkAlive();
  ++operations_;
  FaultAction action = hook_ ? hook_(op) : FaultAction::proceed();
  switch (action.kind) {
    case FaultAction::Proceed:
    // Short matters to writeAt() alone; the other callers ignore the returned action and carry out
    // the operation in full.
    case FaultAction::Short:
      return action;
    case FaultAction::Fail:
      throw FileError(EIO, "simulated failure of " + op.path);
    case FaultAction::Crash:
      // Only writeAt() passes `partial`, so any other operation that crashes leaves the base
      // untouched.
      if (partial && action.bytes > 0) partial(action.bytes);
      crashed_ = true;
      throw SimulatedCrash();
  }
  return action;
}

std::unique_ptr<RandomAccessFile> FaultyFileSystem::open(const std::string& path, OpenMode mode) {
  // Opening for reading is not counted; both writing modes are shown to the hook as Create, even
  // when the file exists already.
  if (mode == OpenMode::Read) {
    checkAlive();
  } else {
    check({FileOp::Create, path, 0});
  }
  return std::make_unique<FaultyFile>(*this, base_->open(path, mode), path);
}

bool FaultyFileSystem::exists(const std::string& path) {
  checkAlive();
  return base_->exists(path);
}

void FaultyFileSystem::createFolders(const std::string& path) {
  check({FileOp::Create, path, 0});
  base_->createFolders(path);
}

void FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  // The hook is told the old path only.
  check({FileOp::Rename, from, 0});
  base_->rename(from, to);
}

void FaultyFileSystem::remove(const std::string& path) {
  check({FileOp::Remove, path, 0});
  base_->remove(path);
}

std::vector<uint8_t> FaultyFileSystem::readAll(const std::string& path) {
  checkAlive();
  return base_->readAll(path);
}

void FaultyFileSystem::syncFolder(const std::string& path) {
  check({FileOp::SyncFolder, path, 0});
  base_->syncFolder(path);
}

std::unique_ptr<FileLock> FaultyFileSystem::tryLock(const std::string& path) {
  check({FileOp::Lock, path, 0});
  return std::make_unique<FaultyLock>(*this, base_->tryLock(path), path);
}

}  // namespace vorn::io
