#pragma once

// Fixtures shared by the store's file-level tests: a temporary home folder,
// a store on a manual executor, console capture and raw file helpers.

#include "backend/console.h"
#include "io/faulty_file_system.h"

#include <vorn/binary_writer.h>
#include <vorn/executor.h>
#include <vorn/vorn_impl.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
// Readable values in test failures.
inline void PrintTo(const Value& value, std::ostream* out) { *out << toString(value); }
}  // namespace vorn

namespace vorn::test {

class TempHome {
 public:
  TempHome() {
    char pattern[] = "/tmp/vorn-test-XXXXXX";
    _path = ::mkdtemp(pattern);
  }
  ~TempHome() { std::filesystem::remove_all(_path); }
  const std::string& path() const { return _path; }
  std::string file(const std::string& name) const { return _path + "/" + name; }
  // The bytes of each copy of damaged bytes ("damaged") or of records that
  // cannot be decoded ("bad") kept beside a data file, in the order they
  // were made (their names sort so).
  std::vector<std::vector<std::uint8_t>> salvageCopies(const std::string& dataFile,
                                                       const std::string& kind = "damaged") const;

 private:
  std::string _path;
};

inline std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::vector<std::uint8_t>> TempHome::salvageCopies(const std::string& dataFile,
                                                                      const std::string& kind) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(_path)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(dataFile + "." + kind + "-")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::vector<std::uint8_t>> copies;
  for (const auto& name : names) copies.push_back(readFile(file(name)));
  return copies;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

inline unsigned modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// The encoded bytes of one value frame.
inline std::vector<std::uint8_t> frameBytes(const Key& key, const Value& value,
                                            const TypeRegistry* registry = nullptr) {
  BinaryWriter writer(registry);
  writer.writeFrame(Frame{key, value, false, {}, -1});
  auto bytes = writer.toBytes();
  return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> deletionBytes(const Key& key) {
  BinaryWriter writer;
  writer.writeFrame(Frame{key, Value(), true, {}, -1});
  auto bytes = writer.toBytes();
  return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Collects the store's console lines while alive.
class ConsoleCapture {
 public:
  ConsoleCapture() : _previous(console::sink()) {
    console::sink() = [this](const std::string& line) { lines.push_back(line); };
  }
  ~ConsoleCapture() { console::sink() = _previous; }
  std::vector<std::string> lines;

 private:
  console::Sink _previous;
};

// A store in a temporary home folder whose jobs run only when awaited.
class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() { reopenStore(); }

  // A fresh store object over the same folder (the old one must have released its boxes).
  void reopenStore(std::shared_ptr<io::FileSystem> fs = io::posixFileSystem()) {
    store.reset();
    executor = std::make_shared<ManualExecutor>();
    store = std::make_unique<VornImpl>(executor, std::move(fs));
    store->init(home.path());
  }

  // Runs the executor until the future completes and gives its result.
  template <class T>
  decltype(auto) await(const Future<T>& future) {
    executor->drainUntil([&] { return future.isReady(); });
    EXPECT_TRUE(future.isReady());
    return future.get();
  }

  Box<Value> open(const std::string& name = "box") { return await(store->openBox<Value>(name)); }

  // Fails the test with the error's text unless the future failed with `message`.
  template <class T>
  std::string errorOf(const Future<T>& future) {
    executor->drainUntil([&] { return future.isReady(); });
    try {
      future.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  TempHome home;
  std::shared_ptr<ManualExecutor> executor;
  std::unique_ptr<VornImpl> store;
};

}  // namespace vorn::test
