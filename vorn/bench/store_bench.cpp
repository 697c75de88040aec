// Speed and memory of the store on whole workloads, each beside LevelDB on
// the same data in the same run.
//
// Every compared workload runs as pairs of rounds: one round of ours and one
// of LevelDB's, each in a fresh process of this program (so each starts on a
// fresh heap with the allocator's defaults, as the app does), the side that
// goes first alternating from pair to pair. A round measures its wall time
// and its process CPU time (every thread of the process: the open's workers,
// LevelDB's own threads), and an open also the resident memory it added.
// The end of the run prints, per comparison, LevelDB's figure over ours
// (above 1: the store is faster) as min / median / max over the pairs.
//
// Workloads: opening a box with every value (half of the file garbage, once
// with a torn tail) against LevelDB's open with a read of every entry; an
// app-like box of 100,000 progress trackers under text keys; puts one by
// one each awaited, and as one batch; puts not awaited (the store's group
// commit against one LevelDB write per Put: not like for like); reads with
// hits and misses; compacting a 100 MB file with half of it dead.
//
//   vorn_bench [--benchmark_filter=...]       VORN_BENCH_PAIRS=n (default 5)

#include "backend/console.h"
#include "bench_pairs.h"

#include <vorn/binary_reader.h>
#include <vorn/record_adapter.h>
#include <vorn/vorn_impl.h>
#include <vorn/vorn_object.h>

#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace vorn;
namespace fs = std::filesystem;

struct Tracker : Record {
  std::optional<std::int64_t> userId;
  std::optional<std::string> name;
  std::optional<std::int64_t> id;
};

// The app's lesson progress mark, a persisted object under "<user>-<lesson>".
struct ProgressTracker : VornObject {
  std::optional<std::int64_t> id;
  std::optional<bool> video, audio, readNotes;
  std::optional<std::int64_t> userId;
  std::optional<double> percentage;
};

std::shared_ptr<Tracker> tracker(std::int64_t i, std::size_t nameLength = 8) {
  auto t = std::make_shared<Tracker>();
  t->userId = i;
  t->name = std::string(nameLength, 'n');
  t->id = i * 3;
  return t;
}

std::shared_ptr<ProgressTracker> progress(std::int64_t i) {
  auto t = std::make_shared<ProgressTracker>();
  t->id = i;
  t->video = i % 2 == 0;
  t->audio = i % 3 == 0;
  t->readNotes = false;
  t->userId = i % 7 + 1;
  t->percentage = static_cast<double>(i % 101);
  return t;
}

std::string progressKey(std::int64_t i) { return std::to_string(i % 7 + 1) + "-" + std::to_string(i); }

struct Folder {
  std::string path;
  Folder() {
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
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
    vorn.registerAdapter(std::make_shared<RecordAdapter<ProgressTracker>>(
        10,
        std::vector{recordField(0, &ProgressTracker::id), recordField(1, &ProgressTracker::video),
                    recordField(2, &ProgressTracker::audio), recordField(3, &ProgressTracker::readNotes),
                    recordField(4, &ProgressTracker::userId), recordField(5, &ProgressTracker::percentage)}));
  }
  template <class T>
  decltype(auto) await(const Future<T>& f) {
    executor->drainUntil([&] { return f.isReady(); });
    return f.get();
  }
  template <class E = std::shared_ptr<Tracker>>
  Box<E> open(const std::string& name = "bench") {
    return await(vorn.openBox<E>(name));
  }
};

// The bytes of a value as LevelDB stores it: its encoding in a box file.
std::string valueBytes(const Value& value) {
  static Folder folder;
  static Store encoder(folder.path);
  BinaryWriter writer(&encoder.vorn);
  writer.write(value);
  auto bytes = writer.toBytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::unique_ptr<leveldb::DB> openLevelDb(const std::string& path) {
  leveldb::Options options;
  options.create_if_missing = true;
  leveldb::DB* db = nullptr;
  if (!leveldb::DB::Open(options, path, &db).ok()) std::abort();
  return std::unique_ptr<leveldb::DB>(db);
}

std::string levelKey(std::int64_t i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010u", static_cast<unsigned>(i));
  return buf;
}

// ---- the data, made once per run by the parent ----

// Every key written `rounds` times (twice: half of the file is garbage), as
// raw frames, since a box would compact the garbage away while filling.
template <class MakeKey, class MakeValue>
void fillVornWith(const std::string& folder, std::int64_t n, int rounds, MakeKey key, MakeValue value) {
  Store s(folder);
  std::ofstream out(folder + "/bench.vorn", std::ios::binary | std::ios::trunc);
  for (int round = 0; round < rounds; ++round) {
    BinaryWriter writer(&s.vorn);
    for (std::int64_t i = 0; i < n; ++i) {
      writer.writeFrame(Frame{key(i), value(i + round), false, {}, -1});
      if ((i + 1) % 10000 == 0 || i + 1 == n) {
        out.write(reinterpret_cast<const char*>(writer.toBytes().data()),
                  static_cast<std::streamsize>(writer.size()));
        writer = BinaryWriter(&s.vorn);
      }
    }
  }
}

template <class MakeKey, class MakeValue>
void fillLevelDbWith(const std::string& path, std::int64_t n, int rounds, MakeKey key, MakeValue value) {
  auto db = openLevelDb(path);
  for (int round = 0; round < rounds; ++round) {
    leveldb::WriteBatch batch;
    for (std::int64_t i = 0; i < n; ++i) {
      batch.Put(key(i), valueBytes(value(i + round)));
      if ((i + 1) % 10000 == 0) db->Write({}, &batch), batch.Clear();
    }
    db->Write({}, &batch);
  }
}

void fillVorn(const std::string& folder, std::int64_t n, std::size_t nameLength = 8) {
  fillVornWith(
      folder, n, 2, [](std::int64_t i) { return Key(i); },
      [&](std::int64_t i) { return Value(tracker(i, nameLength)); });
}
void fillLevelDb(const std::string& path, std::int64_t n, std::size_t nameLength = 8) {
  fillLevelDbWith(path, n, 2, levelKey, [&](std::int64_t i) { return Value(tracker(i, nameLength)); });
}

constexpr std::int64_t kAppTrackers = 100'000;
constexpr std::int64_t kPuts = 100'000;
constexpr std::int64_t kCompactKeys = 380'000;
constexpr std::size_t kCompactName = 100;  // about 120 bytes a frame

void fillData(const std::string& name, const std::string& path);

// Folders made on first use, removed at exit; with VORN_BENCH_DATA set, kept
// in that folder and made only once (for profiling a round on its own, or
// for comparing two builds on the same files).
const std::string& prepared(const std::string& name) {
  static std::map<std::string, std::string> paths;
  static std::map<std::string, std::unique_ptr<Folder>> made;
  if (auto it = paths.find(name); it != paths.end()) return it->second;
  std::string path;
  if (const char* kept = std::getenv("VORN_BENCH_DATA")) {
    path = std::string(kept) + "/" + name;
    if (!fs::exists(path + "/done")) {
      fs::remove_all(path);
      fs::create_directories(path);
      fillData(name, path);
      std::ofstream(path + "/done") << "";
    }
  } else {
    auto& folder = made[name];
    folder = std::make_unique<Folder>();
    path = folder->path;
    fillData(name, path);
  }
  return paths[name] = path;
}

void fillData(const std::string& name, const std::string& path) {
  if (name == "vorn-100k") fillVorn(path, 100'000);
  if (name == "vorn-1m") fillVorn(path, 1'000'000);
  if (name == "leveldb-100k") fillLevelDb(path + "/db", 100'000);
  if (name == "leveldb-1m") fillLevelDb(path + "/db", 1'000'000);
  if (name == "vorn-reads") fillVorn(path, kPuts / 2);
  if (name == "leveldb-reads") fillLevelDb(path + "/db", kPuts / 2);
  if (name == "vorn-compact") fillVorn(path, kCompactKeys, kCompactName);
  if (name == "leveldb-compact") fillLevelDb(path + "/db", kCompactKeys, kCompactName);
  if (name == "vorn-app") {
    fillVornWith(path, kAppTrackers, 1, progressKey, [](std::int64_t i) { return Value(progress(i)); });
  }
  if (name == "leveldb-app") {
    fillLevelDbWith(path + "/db", kAppTrackers, 1, progressKey,
                    [](std::int64_t i) { return Value(progress(i)); });
  }
}

void appendTornFrame(const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write("\x40\x00\x00\x00\x00\x01\x02", 7);
}

std::string copyOf(const std::string& from) {
  auto to = std::make_unique<Folder>();
  fs::copy(from, to->path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string path = to->path;
  to.release();  // the round's process removes it
  return path;
}

// ---- rounds, each run in a process of its own ----

using bench::Round;

// Opens the box; with readAll, then reads every value by its key as the app
// does (get()), the values dropped again. The memory is read when the clock
// stops: after the open, or after the reads.
template <class E, class KeyOf>
Round vornOpen(const std::string& folder, bool readAll, KeyOf keyOf) {
  Round round;
  const auto file = fs::file_size(folder + "/bench.vorn");
  auto s = std::make_unique<Store>(folder);
  round.start();
  auto box = s->open<E>();
  const auto keys = static_cast<std::int64_t>(box.length());
  std::size_t found = 0;
  if (readAll) {
    for (std::int64_t i = 0; i < keys; ++i) found += box.get(keyOf(i)) != nullptr;
  }
  round.stop();
  if (readAll && found != static_cast<std::size_t>(keys)) {
    std::fprintf(stderr, "vorn_bench: %zu of %lld values read\n", found, static_cast<long long>(keys));
    std::exit(1);
  }
  s->await(box.close());
  round.fileBytes = static_cast<double>(file);
  return round;
}

// The files' keys are those of 0 to n - 1, each live.
Round vornOpenTrackers(const std::string& folder, bool readAll) {
  return vornOpen<std::shared_ptr<Tracker>>(folder, readAll, [](std::int64_t i) { return Key(i); });
}
Round vornOpenApp(const std::string& folder, bool readAll) {
  return vornOpen<std::shared_ptr<ProgressTracker>>(folder, readAll,
                                                    [](std::int64_t i) { return Key(progressKey(i)); });
}

// LevelDB's open and a scan of every entry; with decode, each value is also
// decoded into its record as the store does on a read (and dropped).
Round levelDbOpenScan(const std::string& folder, bool decode) {
  std::optional<Folder> scratch;
  std::unique_ptr<Store> decoder;
  if (decode) decoder = std::make_unique<Store>(scratch.emplace().path);
  Round round;
  round.start();
  auto db = openLevelDb(folder + "/db");
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator({}));
  std::size_t count = 0;
  for (it->SeekToFirst(); it->Valid(); it->Next()) {
    count += it->value().size();
    if (!decode) continue;
    BinaryReader reader(
        std::span(reinterpret_cast<const std::uint8_t*>(it->value().data()), it->value().size()),
        &decoder->vorn);
    count += reader.read().isNull() ? 0 : 1;
  }
  round.stop();
  benchmark::DoNotOptimize(count);
  return round;
}

Round vornPuts(const std::string& mode) {
  Folder folder;
  Store s(folder.path);
  auto box = s.open();
  std::vector<std::shared_ptr<Tracker>> records;
  for (std::int64_t i = 0; i < kPuts; ++i) records.push_back(tracker(i));
  Round round;
  round.start();
  if (mode == "batch") {
    std::vector<std::pair<Key, std::shared_ptr<Tracker>>> all;
    all.reserve(kPuts);
    for (std::int64_t i = 0; i < kPuts; ++i) all.emplace_back(i, records[i]);
    s.await(box.putAll(std::move(all)));
  } else if (mode == "awaited") {
    for (std::int64_t i = 0; i < kPuts; ++i) s.await(box.put(i, records[i]));
  } else {
    Future<void> last;
    for (std::int64_t i = 0; i < kPuts; ++i) last = box.put(i, records[i]);
    s.await(last);
  }
  round.stop();
  s.await(box.close());
  return round;
}

Round levelDbPuts(const std::string& mode) {
  Folder folder;
  auto db = openLevelDb(folder.path + "/db");
  std::vector<std::string> values;
  for (std::int64_t i = 0; i < kPuts; ++i) values.push_back(valueBytes(Value(tracker(i))));
  Round round;
  round.start();
  if (mode == "batch") {
    leveldb::WriteBatch batch;
    for (std::int64_t i = 0; i < kPuts; ++i) batch.Put(levelKey(i), values[i]);
    db->Write({}, &batch);
  } else {
    for (std::int64_t i = 0; i < kPuts; ++i) db->Put({}, levelKey(i), values[i]);
  }
  round.stop();
  return round;
}

// Half hits, half misses, three times over.
Round vornReads(const std::string& folder) {
  Store s(folder);
  auto box = s.open();
  Round round;
  round.start();
  std::size_t found = 0;
  for (int pass = 0; pass < 3; ++pass) {
    for (std::int64_t i = 0; i < kPuts; ++i) found += box.get(i) != nullptr;
  }
  round.stop();
  benchmark::DoNotOptimize(found);
  s.await(box.close());
  return round;
}

Round levelDbReads(const std::string& folder) {
  auto db = openLevelDb(folder + "/db");
  std::string value;
  Round round;
  round.start();
  std::size_t found = 0;
  for (int pass = 0; pass < 3; ++pass) {
    for (std::int64_t i = 0; i < kPuts; ++i) found += db->Get({}, levelKey(i), &value).ok();
  }
  round.stop();
  benchmark::DoNotOptimize(found);
  return round;
}

Round vornCompact(const std::string& folder) {
  Store s(folder);
  auto box = s.open();
  Round round;
  round.start();
  s.await(box.compact());
  round.stop();
  s.await(box.close());
  return round;
}

Round levelDbCompact(const std::string& folder) {
  auto db = openLevelDb(folder + "/db");
  Round round;
  round.start();
  db->CompactRange(nullptr, nullptr);
  round.stop();
  return round;
}

// Runs the round a child process was started for; arguments: its name and
// one text (a folder or a mode).
Round runRound(const std::string& name, const std::string& arg) {
  if (name == "vorn-open") return vornOpenTrackers(arg, false);
  if (name == "vorn-open-read") return vornOpenTrackers(arg, true);
  if (name == "vorn-open-app") return vornOpenApp(arg, false);
  if (name == "vorn-open-app-read") return vornOpenApp(arg, true);
  if (name == "leveldb-open-scan") return levelDbOpenScan(arg, false);
  if (name == "leveldb-open-scan-decode") return levelDbOpenScan(arg, true);
  if (name == "vorn-puts") return vornPuts(arg);
  if (name == "leveldb-puts") return levelDbPuts(arg);
  if (name == "vorn-reads") return vornReads(arg);
  if (name == "leveldb-reads") return levelDbReads(arg);
  if (name == "vorn-compact" || name == "leveldb-compact") {
    // A copy of its own, which this process removes.
    Round round = name == "vorn-compact" ? vornCompact(arg) : levelDbCompact(arg);
    fs::remove_all(arg);
    return round;
  }
  std::fprintf(stderr, "vorn_bench: no round %s\n", name.c_str());
  std::exit(2);
}

const bool kRoundRunner = (bench::setRoundRunner(runRound), true);

// ---- the pairs ----

struct Side {
  std::string round;
  std::function<std::string()> arg;  // made afresh for each round (untimed)
};

void registerPair(const std::string& name, const std::string& compares, Side ours, Side theirs) {
  benchmark::RegisterBenchmark(("Pair/" + name).c_str(),
                               [=](benchmark::State& state) {
                                 bench::runPairs(
                                     state, name, compares,
                                     [&] { return bench::runChild(ours.round, ours.arg()); },
                                     [&] { return bench::runChild(theirs.round, theirs.arg()); });
                               })
      ->UseManualTime()
      ->Iterations(bench::pairCount())
      ->Unit(benchmark::kMillisecond);
}

Side fixed(const std::string& round, std::string arg) {
  return {round, [arg] { return arg; }};
}
Side folderOf(const std::string& round, const std::string& data) {
  return {round, [data] { return prepared(data); }};
}
Side tornFolderOf(const std::string& data) {
  return {"vorn-open", [data] {
            const std::string& folder = prepared(data);
            appendTornFrame(folder + "/bench.vorn");
            return folder;
          }};
}
Side copiedFolderOf(const std::string& round, const std::string& data) {
  return {round, [data] { return copyOf(prepared(data)); }};
}

const bool kPairs = [] {
  // An open loads a large file's values as their bytes, each checked to
  // decode, and decodes a value on its first read: the open rows stop there,
  // the read rows go on to read every value once.
  const std::string opened = "open (values checked, kept as bytes) vs LevelDB open + scan";
  const std::string read = "open, then every value read vs LevelDB open + scan, every value decoded";
  for (const char* size : {"100k", "1m"}) {
    const std::string n = size;
    const std::string keys = ", " + n + " keys, half garbage";
    registerPair("open_" + n, opened + keys, folderOf("vorn-open", "vorn-" + n),
                 folderOf("leveldb-open-scan", "leveldb-" + n));
    registerPair("open_read_" + n, read + keys, folderOf("vorn-open-read", "vorn-" + n),
                 folderOf("leveldb-open-scan-decode", "leveldb-" + n));
    registerPair("open_" + n + "_torn", opened + keys + ", torn tail cut", tornFolderOf("vorn-" + n),
                 folderOf("leveldb-open-scan", "leveldb-" + n));
  }
  const std::string trackers = ", 100k progress trackers (text keys)";
  registerPair("open_app_trackers_100k", opened + trackers, folderOf("vorn-open-app", "vorn-app"),
               folderOf("leveldb-open-scan", "leveldb-app"));
  registerPair("open_read_app_trackers_100k", read + trackers, folderOf("vorn-open-app-read", "vorn-app"),
               folderOf("leveldb-open-scan-decode", "leveldb-app"));
  registerPair("puts_each_awaited", "100k puts, each awaited vs 100k Put()", fixed("vorn-puts", "awaited"),
               fixed("leveldb-puts", "each"));
  registerPair("puts_one_batch", "100k puts as one batch vs one WriteBatch", fixed("vorn-puts", "batch"),
               fixed("leveldb-puts", "batch"));
  registerPair("puts_not_awaited_group_commit",
               "NOT like for like: 100k puts not awaited (group commit) vs 100k Put()",
               fixed("vorn-puts", "group"), fixed("leveldb-puts", "each"));
  registerPair("reads", "300k get(), half misses vs 300k Get()", folderOf("vorn-reads", "vorn-reads"),
               folderOf("leveldb-reads", "leveldb-reads"));
  registerPair("compact_100mb", "compaction of 100 MB, half dead vs CompactRange()",
               copiedFolderOf("vorn-compact", "vorn-compact"),
               copiedFolderOf("leveldb-compact", "leveldb-compact"));
  return true;
}();

// ---- the store alone, in this process ----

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
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder.path + "/bench.vorn"));
}
BENCHMARK(VornOpenSmall)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Put latency while a compaction runs: the put changes memory at once; its
// future completes after the compaction ahead of it in the box's queue.
void VornPutDuringCompaction(benchmark::State& state) {
  Folder folder;
  double callUs = 0, ackMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder.path);
    fs::create_directories(folder.path);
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
BENCHMARK(VornPutDuringCompaction)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime();

}  // namespace
