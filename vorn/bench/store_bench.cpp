// Speed of the store on whole workloads, each beside LevelDB on the same data
// in the same run: opening boxes (half garbage, once with a torn tail), puts
// one by one, each awaited and as one batch, reads with hits and misses, compacting a
// 100 MB file with half of it dead; memory per live key and peak memory of an
// open as counters; put latency while a compaction runs. Opens, puts and
// compactions also report their first, cold round (cold_ms).

#include "backend/console.h"
#include "util/page_memory.h"

#include <vorn/record_adapter.h>
#include <vorn/vorn_impl.h>

#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

// Heap bytes and their peak while tracking is on, for the memory counters.
// Off in timed runs: counters shared by every allocating thread would slow
// a multi-threaded open far more than the allocations themselves.
namespace heap {
std::atomic<bool> tracking{false};
std::atomic<std::int64_t> live{0}, peak{0};
inline void grow(void* p) {
  if (!p || !tracking.load(std::memory_order_relaxed)) return;
  const auto n = static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t now = live.fetch_add(n) + n;
  std::int64_t old = peak.load();
  while (now > old && !peak.compare_exchange_weak(old, now)) {
  }
}
inline void shrink(void* p) {
  if (p && tracking.load(std::memory_order_relaxed)) {
    live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  }
}
// Counts from zero until stop().
inline void start() {
  live.store(0);
  peak.store(0);
  tracking.store(true);
}
inline void stop() { tracking.store(false); }
}  // namespace heap

// GCC cannot see that these replace the global pair, and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  heap::grow(p);
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  heap::shrink(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace vorn;

struct Tracker : Record {
  std::optional<std::int64_t> userId;
  std::optional<std::string> name;
  std::optional<std::int64_t> id;
};

std::shared_ptr<Tracker> tracker(std::int64_t i, std::size_t nameLength = 8) {
  auto t = std::make_shared<Tracker>();
  t->userId = i;
  t->name = std::string(nameLength, 'n');
  t->id = i * 3;
  return t;
}

// The same record as LevelDB stores it: its encoded bytes.
std::string trackerBytes(std::int64_t i, std::size_t nameLength = 8);

struct Folder {
  std::string path;
  Folder() {
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

// A store on a manual executor; jobs run when awaited.
struct Store {
  std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
  VornImpl vorn{executor};
  explicit Store(const std::string& folder) {
    console::sink() = {};
    vorn.init(folder);
    vorn.registerAdapter(std::make_shared<RecordAdapter<Tracker>>(
        9, std::vector{recordField(0, &Tracker::userId), recordField(1, &Tracker::name),
                       recordField(2, &Tracker::id)}));
  }
  template <class T>
  decltype(auto) await(const Future<T>& f) {
    executor->drainUntil([&] { return f.isReady(); });
    return f.get();
  }
  Box<std::shared_ptr<Tracker>> open(const std::string& name = "bench") {
    return await(vorn.openBox<std::shared_ptr<Tracker>>(name));
  }
};

std::string trackerBytes(std::int64_t i, std::size_t nameLength) {
  static Folder folder;
  static Store encoder(folder.path);
  BinaryWriter writer(&encoder.vorn);
  writer.write(Value(tracker(i, nameLength)));
  auto bytes = writer.toBytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::unique_ptr<leveldb::DB> openLevelDb(const std::string& path) {
  leveldb::Options options;
  options.create_if_missing = true;
  leveldb::DB* db = nullptr;
  auto status = leveldb::DB::Open(options, path, &db);
  if (!status.ok()) std::abort();
  return std::unique_ptr<leveldb::DB>(db);
}

std::string levelKey(std::int64_t i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010u", static_cast<unsigned>(i));
  return buf;
}

// Every key written twice: half of the file is garbage. Written as raw
// frames, since a box would compact the garbage away while filling.
void fillVorn(const std::string& folder, std::int64_t n, std::size_t nameLength = 8) {
  Store s(folder);
  std::ofstream out(folder + "/bench.vorn", std::ios::binary | std::ios::trunc);
  for (int round = 0; round < 2; ++round) {
    BinaryWriter writer(&s.vorn);
    for (std::int64_t i = 0; i < n; ++i) {
      writer.writeFrame(Frame{i, Value(tracker(i + round, nameLength)), false, {}, -1});
      if ((i + 1) % 10000 == 0 || i + 1 == n) {
        out.write(reinterpret_cast<const char*>(writer.toBytes().data()),
                  static_cast<std::streamsize>(writer.size()));
        writer = BinaryWriter(&s.vorn);
      }
    }
  }
}

void fillLevelDb(const std::string& path, std::int64_t n, std::size_t nameLength = 8) {
  auto db = openLevelDb(path);
  for (int round = 0; round < 2; ++round) {
    leveldb::WriteBatch batch;
    for (std::int64_t i = 0; i < n; ++i) {
      batch.Put(levelKey(i), trackerBytes(i + round, nameLength));
      if ((i + 1) % 10000 == 0) db->Write({}, &batch), batch.Clear();
    }
    db->Write({}, &batch);
  }
}

// Each workload runs one untimed round before its timed ones, so every timed
// round starts from the same warm heap and page cache; otherwise the first
// pays for memory the process never had, a cost of the machine that differs
// from run to run (above all on virtual machines). What that first round
// took is kept as its cold time: a box opens once per process, cold.
class Timing {
 public:
  explicit Timing(benchmark::State* state) : _state(state), _started(std::chrono::steady_clock::now()) {}
  void pause() {
    if (_state) return _state->PauseTiming();
    _cold += std::chrono::steady_clock::now() - _started;
  }
  void resume() {
    if (_state) return _state->ResumeTiming();
    _started = std::chrono::steady_clock::now();
  }
  // The untimed round's time while not paused, in milliseconds.
  double coldMs() { return std::chrono::duration<double, std::milli>(_cold).count(); }

 private:
  benchmark::State* _state;  // null in the untimed round
  std::chrono::steady_clock::time_point _started;
  std::chrono::steady_clock::duration _cold{};
};
// Returns the cold time.
template <class Round>
double runRounds(benchmark::State& state, Round round) {
  Timing cold(nullptr);
  round(cold);
  cold.pause();
  for (auto _ : state) {
    Timing timed(&state);
    round(timed);
  }
  return cold.coldMs();
}

void appendTornFrame(const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write("\x40\x00\x00\x00\x00\x01\x02", 7);
}

// ---- open ----

// 100,000 and 1,000,000 entries; the second argument: with a torn tail
// (for LevelDB: with a scan of every entry).
void openSizes(benchmark::internal::Benchmark* b) {
  b->Args({100'000, 0})->Args({100'000, 1})->Args({1'000'000, 0})->Args({1'000'000, 1});
  b->Unit(benchmark::kMillisecond)->Iterations(5);
}

void VornOpen(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const bool torn = state.range(1) != 0;
  Folder folder;
  fillVorn(folder.path, n);
  std::int64_t mappedAtStart = 0, heldPages = 0;
  const auto openAndClose = [&](Timing& timing) {
    mappedAtStart = static_cast<std::int64_t>(pages::mappedBytes());
    timing.pause();
    if (torn) appendTornFrame(folder.path + "/bench.vorn");
    timing.resume();
    auto s = std::make_unique<Store>(folder.path);
    auto box = s->open();
    benchmark::DoNotOptimize(box.length());
    timing.pause();
    heap::stop();
    heldPages = static_cast<std::int64_t>(pages::mappedBytes()) - mappedAtStart;
    s->await(box.close());
    // Tearing the box down is not part of the open.
    box = {};
    s.reset();
    timing.resume();
  };
  state.counters["cold_ms"] = runRounds(state, openAndClose);
  // Memory is counted in one more open outside the timed ones: heap and
  // pages taken from the system (the two peaks added, an upper bound).
  heap::start();
  pages::resetPeak();
  const auto mappedBefore = static_cast<std::int64_t>(pages::mappedBytes());
  Timing untimed(nullptr);
  openAndClose(untimed);
  const auto mappedPeak = static_cast<std::int64_t>(pages::peakMappedBytes()) - mappedBefore;
  state.counters["peak_MB"] = static_cast<double>(heap::peak.load() + mappedPeak) / 1e6;
  // What the box held when it was open: the counts at stop().
  state.counters["bytes_per_key"] =
      static_cast<double>(heap::live.load() + heldPages) / static_cast<double>(n);
}
BENCHMARK(VornOpen)->Apply(openSizes);

// A small box (about 510 bytes, as most of the app's boxes are) opened and
// closed, in microseconds.
void VornOpenSmall(benchmark::State& state) {
  Folder folder;
  {
    Store s(folder.path);
    auto box = s.open();
    for (std::int64_t i = 0; i < 20; ++i) s.await(box.put(i, tracker(i)));
    s.await(box.close());
  }
  Store s(folder.path);
  for (auto _ : state) {
    auto box = s.open();
    benchmark::DoNotOptimize(box.length());
    s.await(box.close());
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder.path + "/bench.vorn"));
}
BENCHMARK(VornOpenSmall)->Unit(benchmark::kMicrosecond);

// LevelDB's open reads little; its second variant also reads every entry,
// which is what opening a box does.
void LevelDbOpen(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const bool scan = state.range(1) != 0;
  Folder folder;
  fillLevelDb(folder.path + "/db", n);
  state.counters["cold_ms"] = runRounds(state, [&](Timing& timing) {
    auto db = openLevelDb(folder.path + "/db");
    if (scan) {
      std::unique_ptr<leveldb::Iterator> it(db->NewIterator({}));
      std::size_t count = 0;
      for (it->SeekToFirst(); it->Valid(); it->Next()) count += it->value().size();
      benchmark::DoNotOptimize(count);
    }
    timing.pause();
    db.reset();
    timing.resume();
  });
}
BENCHMARK(LevelDbOpen)->Apply(openSizes);

// ---- puts ----

constexpr std::int64_t kPuts = 100'000;

// The argument: 0 one by one, 1 as one batch, 2 one by one, each awaited
// before the next (LevelDB: its Put() loop, which returns once written).
void VornPuts(benchmark::State& state) {
  const bool batched = state.range(0) == 1;
  const bool awaited = state.range(0) == 2;
  state.counters["cold_ms"] = runRounds(state, [&](Timing& timing) {
    timing.pause();
    auto folder = std::make_unique<Folder>();
    auto s = std::make_unique<Store>(folder->path);
    auto box = s->open();
    std::vector<std::shared_ptr<Tracker>> records;
    for (std::int64_t i = 0; i < kPuts; ++i) records.push_back(tracker(i));
    timing.resume();
    if (batched) {
      std::vector<std::pair<Key, std::shared_ptr<Tracker>>> all;
      all.reserve(kPuts);
      for (std::int64_t i = 0; i < kPuts; ++i) all.emplace_back(i, records[i]);
      s->await(box.putAll(std::move(all)));
    } else if (awaited) {
      for (std::int64_t i = 0; i < kPuts; ++i) s->await(box.put(i, records[i]));
    } else {
      Future<void> last;
      for (std::int64_t i = 0; i < kPuts; ++i) last = box.put(i, records[i]);
      s->await(last);
    }
    timing.pause();
    s->await(box.close());
    // Teardown is not part of the puts.
    box = {};
    records.clear();
    s.reset();
    folder.reset();
    timing.resume();
  });
  state.SetItemsProcessed(state.iterations() * kPuts);
}
BENCHMARK(VornPuts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void LevelDbPuts(benchmark::State& state) {
  const bool batched = state.range(0) == 1;
  state.counters["cold_ms"] = runRounds(state, [&](Timing& timing) {
    timing.pause();
    auto folder = std::make_unique<Folder>();
    auto db = openLevelDb(folder->path + "/db");
    std::vector<std::string> values;
    for (std::int64_t i = 0; i < kPuts; ++i) values.push_back(trackerBytes(i));
    timing.resume();
    if (batched) {
      leveldb::WriteBatch batch;
      for (std::int64_t i = 0; i < kPuts; ++i) batch.Put(levelKey(i), values[i]);
      db->Write({}, &batch);
    } else {
      for (std::int64_t i = 0; i < kPuts; ++i) db->Put({}, levelKey(i), values[i]);
    }
    timing.pause();
    db.reset();
    values.clear();
    folder.reset();
    timing.resume();
  });
  state.SetItemsProcessed(state.iterations() * kPuts);
}
BENCHMARK(LevelDbPuts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- reads: half hits, half misses ----

void VornReads(benchmark::State& state) {
  Folder folder;
  fillVorn(folder.path, kPuts / 2);
  Store s(folder.path);
  auto box = s.open();
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::int64_t i = 0; i < kPuts; ++i) found += box.get(i) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPuts);
}
BENCHMARK(VornReads)->Unit(benchmark::kMillisecond);

void LevelDbReads(benchmark::State& state) {
  Folder folder;
  fillLevelDb(folder.path + "/db", kPuts / 2);
  auto db = openLevelDb(folder.path + "/db");
  std::string value;
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::int64_t i = 0; i < kPuts; ++i) found += db->Get({}, levelKey(i), &value).ok();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPuts);
}
BENCHMARK(LevelDbReads)->Unit(benchmark::kMillisecond);

// ---- compaction of a 100 MB file, half of it dead ----

constexpr std::int64_t kCompactKeys = 380'000;
constexpr std::size_t kCompactName = 100;  // about 120 bytes a frame

void VornCompact(benchmark::State& state) {
  Folder folder;
  double fileMb = 0;
  state.counters["cold_ms"] = runRounds(state, [&](Timing& timing) {
    timing.pause();
    std::filesystem::remove_all(folder.path);
    std::filesystem::create_directories(folder.path);
    fillVorn(folder.path, kCompactKeys, kCompactName);
    fileMb = static_cast<double>(std::filesystem::file_size(folder.path + "/bench.vorn")) / 1e6;
    auto s = std::make_unique<Store>(folder.path);
    auto box = s->open();
    timing.resume();
    s->await(box.compact());
    timing.pause();
    s->await(box.close());
    box = {};
    s.reset();
    timing.resume();
  });
  state.counters["file_MB"] = fileMb;
}
BENCHMARK(VornCompact)->Unit(benchmark::kMillisecond)->Iterations(2);

void LevelDbCompact(benchmark::State& state) {
  Folder folder;
  state.counters["cold_ms"] = runRounds(state, [&](Timing& timing) {
    timing.pause();
    std::filesystem::remove_all(folder.path);
    std::filesystem::create_directories(folder.path);
    fillLevelDb(folder.path + "/db", kCompactKeys, kCompactName);
    auto db = openLevelDb(folder.path + "/db");
    timing.resume();
    db->CompactRange(nullptr, nullptr);
    timing.pause();
    db.reset();
    timing.resume();
  });
}
BENCHMARK(LevelDbCompact)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- put latency while a compaction runs ----
// The put changes memory at once; its future completes after the compaction
// ahead of it in the box's queue. Both times are counters.

void VornPutDuringCompaction(benchmark::State& state) {
  Folder folder;
  double callUs = 0, ackMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder.path);
    std::filesystem::create_directories(folder.path);
    fillVorn(folder.path, kCompactKeys / 4, kCompactName);
    Store s(folder.path);
    auto box = s.open();
    state.ResumeTiming();
    auto compaction = box.compact();
    auto t0 = std::chrono::steady_clock::now();
    auto put = box.put(1, tracker(1));
    auto t1 = std::chrono::steady_clock::now();
    s.await(put);
    auto t2 = std::chrono::steady_clock::now();
    s.await(compaction);
    callUs = std::chrono::duration<double, std::micro>(t1 - t0).count();
    ackMs = std::chrono::duration<double, std::milli>(t2 - t0).count();
    state.PauseTiming();
    s.await(box.close());
    state.ResumeTiming();
  }
  state.counters["put_call_us"] = callUs;
  state.counters["put_ack_ms"] = ackMs;
}
BENCHMARK(VornPutDuringCompaction)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
