// Stateful fuzzing of a box over a file layer that fails, cuts short and
// "crashes" operations: puts, deletes and compactions with faults in between,
// crashes at fuzzed points followed by a reopen. Every reopen must succeed and
// show each acknowledged write; a batch whose outcome the box could not know
// (a crash, or a failed write it could not cut off) may show old or new values.
// A byte of the closed file may be changed, and the open that steps past it
// crashed at a fuzzed point: the reopen must show what the file's other
// frames give, nothing of the damaged frame and nothing less.

#include "backend/console.h"
#include "io/faulty_file_system.h"

#include <vorn/binary_reader.h>
#include <vorn/vorn_impl.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vorn;

constexpr int kKeys = 12;

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool more() const { return pos < size; }
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

// Faults armed by the input, consumed by the file layer.
struct Plan {
  bool failWrite = false;
  std::optional<std::size_t> shortWrite;
  bool failTruncate = false;
  bool failRename = false;
  std::optional<std::size_t> crashIn;  // mutating operations until the crash
  std::size_t crashBytes = 0;
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "store_fuzz: %s\n", why.c_str());
  std::abort();
}

class Harness {
 public:
  explicit Harness(std::string folder) : _folder(std::move(folder)) {
    console::sink() = {};
    unobservedErrorSink() = {};
    reopen();
  }

  void run(Input& in) {
    while (in.more()) {
      std::uint8_t op = in.byte();
      switch (op % 10) {
        case 0:
        case 1:
          write({{in.byte() % kKeys, value(in)}}, {});
          break;
        case 2:
          write({{in.byte() % kKeys, value(in)}, {in.byte() % kKeys, value(in)}}, {});
          break;
        case 3:
          write({}, {in.byte() % kKeys, in.byte() % kKeys});
          break;
        case 4:
          compact();
          break;
        case 5:
          _plan.failWrite = true;
          break;
        case 6:
          _plan.shortWrite = in.byte();
          break;
        case 7:
          _plan.failTruncate = true;
          _plan.shortWrite = in.byte();
          break;
        case 8:
          _plan.crashIn = in.byte() % 8;
          _plan.crashBytes = in.byte();
          break;
        case 9: {
          const std::uint8_t what = in.byte();
          if (what % 2) {
            _plan.failRename = true;
          } else if (what % 4 == 2) {
            damageOneFrame(in);
          } else {
            reopen();
          }
          break;
        }
      }
      if (_fs->crashed()) reopen();
    }
    reopen();
  }

 private:
  static std::string value(Input& in) {
    return std::string(in.byte() % 40, static_cast<char>('a' + in.byte() % 26));
  }

  io::FaultAction decide(const io::FileOp& op) {
    if (_plan.crashIn) {
      if (*_plan.crashIn == 0) {
        _plan.crashIn.reset();
        return io::FaultAction::crash(op.kind == io::FileOp::Write ? _plan.crashBytes : 0);
      }
      --*_plan.crashIn;
    }
    if (op.kind == io::FileOp::Truncate && _plan.failTruncate) {
      _plan.failTruncate = false;
      _cutOffFailed = true;
      return io::FaultAction::fail();
    }
    if (op.kind == io::FileOp::Rename && _plan.failRename) {
      _plan.failRename = false;
      return io::FaultAction::fail();
    }
    if (op.kind == io::FileOp::Write && _plan.failWrite) {
      _plan.failWrite = false;
      return io::FaultAction::fail();
    }
    if (op.kind == io::FileOp::Write && _plan.shortWrite) {
      auto n = *_plan.shortWrite;
      _plan.shortWrite.reset();
      return io::FaultAction::shortWrite(n);
    }
    return io::FaultAction::proceed();
  }

  template <class T>
  bool await(const Future<T>& future) {
    _executor->drainUntil([&] { return future.isReady(); });
    if (!future.isReady()) fail("a future never completed");
    return !future.hasError();
  }

  void write(std::vector<std::pair<Key, Value>> puts, std::vector<Key> deletes) {
    if (!_box.isOpen()) return;
    std::vector<std::pair<int, std::optional<std::string>>> changes;
    Future<void> done;
    if (!puts.empty()) {
      for (auto& [k, v] : puts) changes.emplace_back(static_cast<int>(k.asInt()), v.get<std::string>());
      done = _box.putAll(puts);
    } else {
      for (auto& k : deletes) {
        if (_box.containsKey(k)) changes.emplace_back(static_cast<int>(k.asInt()), std::nullopt);
      }
      done = _box.deleteAll(deletes);
    }
    _cutOffFailed = false;
    if (await(done)) {
      for (auto& [k, v] : changes) apply(_acked, k, v);
      for (auto& [k, v] : changes) _doubt[k].clear();
    } else if (_fs->crashed() || _cutOffFailed) {
      // The file may hold part of the batch; otherwise it was cut off again.
      for (auto& [k, v] : changes) _doubt[k].push_back(v);
    }
    if (!_fs->crashed()) checkMemory();
  }

  void compact() {
    if (!_box.isOpen()) return;
    auto done = _box.compact();
    await(done);
    done.ignore();
    if (!_fs->crashed()) checkMemory();
  }

  static void apply(std::map<int, std::string>& m, int k, const std::optional<std::string>& v) {
    if (v) {
      m[k] = *v;
    } else {
      m.erase(k);
    }
  }

  // In memory the box shows exactly the acknowledged state once nothing is
  // under way (a failed batch was rolled back).
  void checkMemory() {
    for (int k = 0; k < kKeys; ++k) {
      Value got = _box.get(k);
      auto it = _acked.find(k);
      bool ok =
          it == _acked.end() ? got.isNull() : (got.is<std::string>() && got.get<std::string>() == it->second);
      if (!ok) fail("memory differs from the acknowledged writes at key " + std::to_string(k));
    }
  }

  // Changes one byte of a frame of the closed file, opens it with a crash at a
  // fuzzed operation of that open, then reopens.
  void damageOneFrame(Input& in) {
    reopen();  // the file holds exactly what was acknowledged
    _box = Box<Value>();
    _store.reset();
    const std::string path = _folder + "/fuzz.vorn";
    std::vector<std::uint8_t> file;
    {
      std::ifstream read(path, std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(read), std::istreambuf_iterator<char>());
    }
    std::vector<FramePtr> frames;
    BinaryReader reader(file);
    while (FramePtr frame = reader.readFrame()) frames.push_back(frame);
    const std::uint8_t which = in.byte(), where = in.byte(), by = in.byte(), crashAt = in.byte();
    if (!frames.empty()) {
      const FramePtr hit = frames[which % frames.size()];
      file[static_cast<std::size_t>(hit->offset) + where % *hit->length] ^= static_cast<std::uint8_t>(by | 1);
      {
        std::ofstream write(path, std::ios::binary | std::ios::trunc);
        write.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
      }
      // The key's state is what its other frames give.
      std::optional<std::string> rest;
      for (const auto& frame : frames) {
        if (frame == hit || frame->key != hit->key) continue;
        rest.reset();
        if (!frame->deleted) rest = frame->value.get<std::string>();
      }
      apply(_acked, static_cast<int>(hit->key.asInt()), rest);
    }
    auto seen = std::make_shared<std::size_t>(0);
    auto fs =
        std::make_shared<io::FaultyFileSystem>(io::posixFileSystem(), [seen, crashAt](const io::FileOp& op) {
          return (*seen)++ == crashAt % 16 ? io::FaultAction::crash(op.bytes / 2)
                                           : io::FaultAction::proceed();
        });
    {
      auto executor = std::make_shared<ManualExecutor>();
      VornImpl store(executor, fs);
      store.init(_folder);
      auto opened = store.openBox<Value>("fuzz");
      executor->drain();
      opened.ignore();
    }
    reopen();
  }

  void reopen() {
    _box = Box<Value>();
    _store.reset();
    _fs = std::make_shared<io::FaultyFileSystem>(io::posixFileSystem(),
                                                 [this](const io::FileOp& op) { return decide(op); });
    _plan = Plan{};
    _executor = std::make_shared<ManualExecutor>();
    _store = std::make_unique<VornImpl>(_executor, _fs);
    _store->init(_folder);
    auto opened = _store->openBox<Value>("fuzz");
    if (!await(opened)) fail("reopen failed: " + describe(opened.error()));
    _box = opened.get();
    for (int k = 0; k < kKeys; ++k) {
      Value got = _box.get(k);
      std::optional<std::string> actual;
      if (!got.isNull()) actual = got.get<std::string>();
      std::optional<std::string> acked;
      if (_acked.count(k)) acked = _acked[k];
      bool ok = actual == acked;
      for (const auto& v : _doubt[k]) ok = ok || actual == v;
      if (!ok) fail("key " + std::to_string(k) + " lost its acknowledged value");
      apply(_acked, k, actual);
    }
    _doubt.clear();
  }

  std::string _folder;
  Plan _plan;
  bool _cutOffFailed = false;
  std::shared_ptr<io::FaultyFileSystem> _fs;
  std::shared_ptr<ManualExecutor> _executor;
  std::unique_ptr<VornImpl> _store;
  Box<Value> _box;
  std::map<int, std::string> _acked;
  std::map<int, std::vector<std::optional<std::string>>> _doubt;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vorn-store-fuzz-XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Input in{data, size};
  Harness(folder).run(in);
  return 0;
}
