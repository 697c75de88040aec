#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vorn::io {

// The platform's file error: errno plus what was being done to which path.
class FileError : public std::system_error {
 public:
  FileError(int code, const std::string& what) : std::system_error(code, std::generic_category(), what) {}
};

// A lock file that another holder has locked (another process, or another
// open of the same box): the one failure a caller may want to tell apart.
class LockHeldError : public FileError {
 public:
  LockHeldError(int code, const std::string& path) : FileError(code, "lock " + path), _path(path) {}
  const std::string& path() const noexcept { return _path; }

 private:
  std::string _path;
};

// One open file, addressed by offset; nothing keeps an implicit position.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  virtual uint64_t size() = 0;
  // Reads up to n bytes at offset; fewer only at the end of the file.
  virtual size_t readAt(uint64_t offset, void* buffer, size_t n) = 0;
  // Writes all n bytes at offset or throws; after a throw some of them may be in the file.
  virtual void writeAt(uint64_t offset, const void* data, size_t n) = 0;
  virtual void truncate(uint64_t size) = 0;
  virtual void sync() = 0;
};

// An exclusive lock on a lock file, held from acquisition until release.
class FileLock {
 public:
  virtual ~FileLock() = default;  // releases the lock, leaves the file
  // Deletes the lock file while the lock is still held, then releases it.
  virtual void removeAndRelease() = 0;
};

enum class OpenMode {
  Read,       // existing file, read only
  ReadWrite,  // read and write, created (0600) when missing
  Replace,    // read and write, created (0600) or emptied
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<RandomAccessFile> open(const std::string& path, OpenMode mode) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Creates the folder and its missing parents (0700).
  virtual void createFolders(const std::string& path) = 0;
  virtual void rename(const std::string& from, const std::string& to) = 0;
  // Deletes a file; a missing file is not an error.
  virtual void remove(const std::string& path) = 0;
  virtual std::vector<uint8_t> readAll(const std::string& path) = 0;
  // Makes renames and creations inside the folder durable.
  virtual void syncFolder(const std::string& path) = 0;
  // Creates the lock file (0600) and locks it without waiting; a lock held
  // elsewhere fails with the platform's error.
  virtual std::unique_ptr<FileLock> tryLock(const std::string& path) = 0;
};

char pathSeparator();
std::string joinPath(const std::string& folder, const std::string& name);
std::string parentFolder(const std::string& path);

std::shared_ptr<FileSystem> posixFileSystem();

}  // namespace vorn::io
