/*
 * Implements files, folders and lock files on POSIX calls and reports failures as FileError with
 * errno and the path. A PosixFile owns its descriptor, and a PosixLock holds its flock for as long
 * as its descriptor stays open. Because the flock belongs to the file and not to its name,
 * isNamedFile() is asked both after winning a lock and before deleting the lock file. The file
 * system itself has no state and is shared as one instance.
 */
#include <vorn/file_system.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorn::io {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  // Takes the code from errno, so callers must come here before another call can change it.
  throw FileError(errno, what + " " + path);
}

// Whether the open file is still the one under the name.
bool isNamedFile(int fd, const std::string& path) {
  struct stat mine {};
  struct stat named {};
  // Inode numbers are unique only within one device, so both must match; a name that is gone makes
  // stat() fail and counts as no.
  return ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
         mine.st_dev == named.st_dev;
}

class PosixFile final : public RandomAccessFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }

  uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail("stat", path_);
    return static_cast<uint64_t>(st.st_size);
  }

  size_t readAt(uint64_t offset, void* buffer, size_t n) override {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    // pread() may give less than asked, so this goes on until n bytes or the end of the file: 100
    // bytes at offset 950 of a 1000-byte file return 50.
    while (done < n) {
      ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        fail("read", path_);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }

  void writeAt(uint64_t offset, const void* data, size_t n) override {
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    // Goes on after a partial write; if a later round fails, the bytes of earlier rounds stay in
    // the file.
    while (done < n) {
      ssize_t w = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        fail("write", path_);
      }
      // A write of zero bytes sets no errno, and repeating it might never end, so it is made an
      // I/O error.
      if (w == 0) {
        errno = EIO;
        fail("write", path_);
      }
      done += static_cast<size_t>(w);
    }
  }

  void truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail("truncate", path_);
  }

  void sync() override {
    if (::fsync(fd_) != 0) fail("fsync", path_);
  }

 private:
  int fd_;
  std::string path_;
};

class PosixLock final : public FileLock {
 public:
  PosixLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixLock() override {
    // Releases the lock but leaves the file under its name; fd_ is -1 when removeAndRelease() has
    // closed it already.
    if (fd_ >= 0) ::close(fd_);
  }

  void removeAndRelease() override {
    if (fd_ < 0) return;
    // Only our own file: another process may have replaced it after we
    // lost it, and that one must stay.
    if (isNamedFile(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<RandomAccessFile> open(const std::string& path, OpenMode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::Read:
        flags |= O_RDONLY;
        break;
      case OpenMode::ReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenMode::Replace:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    // A file created here is accessible to its owner only.
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) fail("open", path);
    return std::make_unique<PosixFile>(fd, path);
  }

  bool exists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }

  void createFolders(const std::string& path) override {
    if (path.empty() || exists(path)) return;
    std::string parent = parentFolder(path);
    // Parents come first: "/a/b" makes "/a" and then itself. The comparison stops at the root,
    // which is its own parent.
    if (!parent.empty() && parent != path) createFolders(parent);
    // Another process may create the folder after the exists() check, so EEXIST is no failure.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) fail("create folder", path);
  }

  void rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) fail("rename", from);
  }

  void remove(const std::string& path) override {
    // A file that is already gone counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("delete", path);
  }

  std::vector<uint8_t> readAll(const std::string& path) override {
    auto file = open(path, OpenMode::Read);
    std::vector<uint8_t> bytes(file->size());
    // The file may have shrunk since size() was asked, so the buffer is cut to what was read.
    bytes.resize(file->readAt(0, bytes.data(), bytes.size()));
    return bytes;
  }

  void syncFolder(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("open folder", path);
    int rc = ::fsync(fd);
    // Saved because close() may overwrite errno.
    int err = errno;
    ::close(fd);
    if (rc != 0) {
      errno = err;
      fail("fsync folder", path);
    }
  }

  std::unique_ptr<FileLock> tryLock(const std::string& path) override {
    // The holder deletes the file before it unlocks; a lock won on a file
    // that is no longer the one under the name is worthless, so try again.
    for (int attempt = 0; attempt < 100; ++attempt) {
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) fail("open", path);
      // LOCK_NB returns at once with EWOULDBLOCK when another holds the lock, which is told apart
      // from real failures below.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) throw LockHeldError(err, path);
        errno = err;
        fail("lock", path);
      }
      // Between our open and flock the holder may have deleted the file and a third process may
      // have created and locked a new one under the same name.
      if (isNamedFile(fd, path)) return std::make_unique<PosixLock>(fd, path);
      ::close(fd);
    }
    throw LockHeldError(EAGAIN, path);
  }
};

}  // namespace

char pathSeparator() { return '/'; }

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == pathSeparator()) return folder + name;
  return folder + pathSeparator() + name;
}

std::string parentFolder(const std::string& path) {
  // Trailing separators are skipped first: "/a/b/" gives "/a", "/a" gives "/", "a" gives an empty
  // string and "/" gives itself.
  auto end = path.find_last_not_of(pathSeparator());
  if (end == std::string::npos) return path.empty() ? std::string() : path.substr(0, 1);
  auto cut = path.find_last_of(pathSeparator(), end);
  if (cut == std::string::npos) return std::string();
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

std::shared_ptr<FileSystem> posixFileSystem() {
  static auto instance = std::make_shared<PosixFileSystem>();
  return instance;
}

}  // namespace vorn::io
