#include "backend/storage_backend_vm.h"

#include "backend/compaction.h"
#include "backend/console.h"
#include "binary/frame_helper.h"
#include "util/little_endian.h"
#include "util/worker_pool.h"

#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/box_file_error.h>
#include <vorn/keystore.h>
#include <vorn/load_arena.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>

namespace vorn {

StorageBackendVm::StorageBackendVm(std::shared_ptr<io::FileSystem> fs, std::shared_ptr<Executor> executor,
                                   std::string dataPath, std::unique_ptr<io::FileLock> lock)
    : _fs(std::move(fs)),
      _dataPath(std::move(dataPath)),
      _lock(std::move(lock)),
      _sync(std::move(executor)) {}

// Handles and the lock go with the object; the lock file stays unless close() ran.
StorageBackendVm::~StorageBackendVm() = default;

std::string StorageBackendVm::compactionPath(const std::string& dataPath) {
  return dataPath.substr(0, dataPath.size() - 5) + ".vornc";
}

void StorageBackendVm::open() {
  _file = _fs->open(_dataPath, io::OpenMode::ReadWrite);
  _writeOffset = _file->size();
}

namespace {

// Runs step; a decoding error in it fails the open as an undecodable box,
// while file errors reach the caller as they are (steps read no file).
template <class Step>
auto asUndecodable(const std::string& path, Step&& step) {
  try {
    return step();
  } catch (const VornError& e) {
    throw UndecodableBoxError(path, e.message());
  } catch (const std::exception& e) {
    throw UndecodableBoxError(path, e.what());
  }
}

// The console line for bytes a load kept aside.
void printKeptAside(const std::string& box, const std::string& what, const std::string& kept) {
  console::print("Box \"" + box + "\": " + what + "; kept in " + kept + ".");
}

std::string describeDamaged(const ByteRange& range) {
  return std::to_string(range.size()) + " damaged bytes at offset " + std::to_string(range.from);
}

}  // namespace

void StorageBackendVm::initialize(const TypeRegistry* registry, Keystore& keystore) {
  _registry = registry;
  const std::uint64_t size = _writeOffset;
  // Large files use a few worker threads; the bytes of their values go to
  // an arena (declared first: it outlives the workers). A small file takes a
  // few heap allocations, far less than the arena's first block.
  std::optional<LoadArena> arena;
  if (size >= kArenaLoad) arena.emplace();
  WorkerPool pool = passPool();
  FrameHelper::Scan scan;
  DurableIndex live;
  // Both passes read through one buffer.
  std::optional<BufferedFileReader> reader(std::in_place, *_file, kLoadChunk);
  std::uint64_t end = indexKeys(pool, *reader, scan, live);
  if (end < size || !scan.skipped.empty()) console::print("Recovering corrupted box.");
  // A damaged tail is copied aside (and synced) while the values load.
  std::future<std::string> tailKept;
  if (!scan.skipped.empty()) {
    repair(scan, end, live);
    scan.garbage = 0;
    end = _writeOffset;
    reader.emplace(*_file, kLoadChunk);
  } else if (end < size) {
    tailKept = std::async(std::launch::async, [this, end, size] {
      return keepAside({{end, size}}, "damaged");
    });
  }
  keystore.beginLoad(live.size());
  reader->seek(0);
  live.markTextFrames(end);
  loadValues(pool, *reader, arena ? &*arena : nullptr, end, live, keystore);
  live = {};  // not kept beside the open box
  {
    std::optional<LoadArena::Use> use;
    if (arena) use.emplace(*arena);
    keystore.endLoad(arena.has_value());
  }
  keystore.addLoadedGarbage(scan.garbage, scan.largestIntKey);
  if (tailKept.valid()) {
    const std::string kept = tailKept.get();
    _file->truncate(end);
    printKeptAside(boxName(), "cut off " + describeDamaged({end, size}) + ", the end of the file", kept);
  }
  _writeOffset = end;
}

void StorageBackendVm::setAsideUndecodable(const TypeRegistry* registry) {
  _registry = registry;
  WorkerPool pool = passPool();
  FrameHelper::Scan scan;
  DurableIndex live;
  BufferedFileReader reader(*_file, kLoadChunk);
  const std::uint64_t end = indexKeys(pool, reader, scan, live, ScanMode::SetAside);
  setAsideUndecodableValues(reader, live, scan);
  if (end < _writeOffset || !scan.skipped.empty()) console::print("Recovering corrupted box.");
  // Nothing found: the next load fails as the last one did.
  if (end < _writeOffset || !scan.skipped.empty() || !scan.setAside.empty()) repair(scan, end, live);
}

void StorageBackendVm::setAsideUndecodableValues(BufferedFileReader& reader, DurableIndex& live,
                                                 FrameHelper::Scan& scan) {
  std::vector<DurableIndex::Ref> order = live.refs();
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *a.offset < *b.offset; });
  std::vector<Key> undecodable;
  for (const auto& entry : order) {
    reader.seek(*entry.offset);
    if (reader.loadBytes(entry.length) < entry.length)
      throw UndecodableBoxError(_dataPath, errors::kNotEnoughBytes);
    const auto frame = reader.viewBytes(entry.length);
    BinaryReader body(frame.subspan(4, entry.length - 8), _registry);
    Key key = body.readKey();  // read once already
    try {
      body.checkValue();
    } catch (const std::exception&) {
      scan.setAside.push_back({*entry.offset, *entry.offset + entry.length});
      undecodable.push_back(std::move(key));
    }
  }
  for (const Key& key : undecodable) live.erase(key);
  std::sort(scan.setAside.begin(), scan.setAside.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.from < b.from; });
}

void StorageBackendVm::repair(const FrameHelper::Scan& scan, std::uint64_t end, DurableIndex& live) {
  const std::string box = boxName();
  for (const ByteRange& skipped : scan.skipped) {
    printKeptAside(box, "skipped " + describeDamaged(skipped), keepAside({skipped}, "damaged"));
  }
  if (end < _writeOffset) {
    const ByteRange tail{end, _writeOffset};
    printKeptAside(box, "cut off " + describeDamaged(tail) + ", the end of the file",
                   keepAside({tail}, "damaged"));
  }
  if (!scan.setAside.empty()) {
    const std::size_t n = scan.setAside.size();
    printKeptAside(
        box, "set aside " + std::to_string(n) + (n == 1 ? " record" : " records") + " that cannot be decoded",
        keepAside(scan.setAside, "bad"));
  }
  rewriteLive(live);
}

WorkerPool StorageBackendVm::passPool() const {
  const std::uint64_t size = _writeOffset;
  const auto threads =
      static_cast<unsigned>(std::min<std::uint64_t>(kLoadThreads, size / kBytesPerLoadThread));
  return WorkerPool(size >= kParallelLoad ? WorkerPool::threadsFor(std::max(threads, 1u)) : 0);
}

std::size_t StorageBackendVm::wholeFrames(std::span<const std::uint8_t> bytes,
                                          PageVector<std::uint32_t>& starts, bool& badLength) {
  starts.clear();
  // No frame is shorter than 8 bytes, few are shorter than 16.
  starts.reserve(bytes.size() / 16);
  badLength = false;
  std::size_t whole = 0;
  while (bytes.size() - whole >= 4) {
    const std::uint32_t length = le::load32(bytes.data() + whole);
    badLength = length < 8;
    if (badLength || bytes.size() - whole < length) break;
    starts.push_back(static_cast<std::uint32_t>(whole));
    whole += length;
  }
  return whole;
}

// One piece of the file as the first pass sees it. Workers check its frames'
// CRCs and read their keys, each part stopping at its first damaged or
// undecodable frame.
struct StorageBackendVm::KeyPiece {
  std::uint64_t base = 0;  // its file offset
  std::size_t bytes = 0;   // that its whole frames take
  bool badLength = false;  // what follows them cannot be a frame
  PageVector<std::uint32_t> starts;
  PageVector<Key> keys;
  std::vector<std::uint8_t> deleted;
  std::vector<std::size_t> stops;          // per part: the frame it stopped at, or the frame count
  std::vector<std::exception_ptr> errors;  // per part: set when it stopped at an undecodable key

  std::uint32_t length(std::size_t i) const {
    return (i + 1 < starts.size() ? starts[i + 1] : static_cast<std::uint32_t>(bytes)) - starts[i];
  }
};

std::uint64_t StorageBackendVm::indexKeys(WorkerPool& pool, BufferedFileReader& reader,
                                          FrameHelper::Scan& scan, DurableIndex& live, ScanMode mode) {
  std::uint64_t at = 0;
  for (;;) {
    const std::uint64_t end = indexRun(pool, reader, at, scan, live, mode);
    if (end >= _writeOffset || mode == ScanMode::Compact) return end;
    if (!scan.setAside.empty() && scan.setAside.back().from == end) {
      at = scan.setAside.back().to;
    } else {
      at = nextFrameStart(reader, end);
      if (at >= _writeOffset) return end;  // a damaged tail
      scan.skipped.push_back({end, at});
    }
    reader.seek(at);
  }
}

// The workers scan one piece while this thread enters the keys of the one
// before into the index of the file, in file order. The first damaged frame
// ends the run; an undecodable key before it fails the open, or ends the run
// when it is set aside.
std::uint64_t StorageBackendVm::indexRun(WorkerPool& pool, BufferedFileReader& reader, std::uint64_t from,
                                         FrameHelper::Scan& scan, DurableIndex& live, ScanMode mode) {
  const bool checkCrcs = mode != ScanMode::Compact;
  KeyPiece pieces[2];
  KeyPiece* scanning = &pieces[0];
  KeyPiece* ready = nullptr;
  std::uint64_t scanned = from;  // where the next piece starts
  std::uint64_t end = from;
  bool stop = false;
  for (;;) {
    const bool started = startKeyPiece(pool, reader, scanned, *scanning, checkCrcs);
    if (ready) {
      try {
        stop = applyKeys(*ready, scan, end, live, mode);
      } catch (...) {
        pool.wait();  // the parts use the reader's buffer
        throw;
      }
    }
    if (!started) break;
    pool.wait();
    reader.viewBytes(scanning->bytes);
    scanned += scanning->bytes;
    if (stop) break;
    ready = scanning;
    scanning = scanning == &pieces[0] ? &pieces[1] : &pieces[0];
  }
  return end;
}

std::uint64_t StorageBackendVm::nextFrameStart(BufferedFileReader& reader, std::uint64_t damaged) {
  const std::uint64_t size = _writeOffset;
  std::uint64_t at = damaged + 1;
  reader.seek(at);
  for (; at < size && size - at >= FrameHelper::kSmallestFrame; ++at, reader.viewBytes(1)) {
    if (reader.loadBytes(FrameHelper::kSmallestFrame) < FrameHelper::kSmallestFrame) break;  // shrunk
    // The header first: only a likely frame is loaded whole for its CRC.
    if (!FrameHelper::plausibleFrameHeader(reader.loaded().data(), size - at)) continue;
    const std::uint32_t length = le::load32(reader.loaded().data());
    if (reader.loadBytes(length) < length) break;
    if (BinaryReader::goodFrameLength(reader.loaded().first(length), 0) == length) return at;
  }
  return size;
}

// Loads the piece at `at` and starts its parts; false when no frame starts
// there (the end of the file, or a frame that runs past it: a torn tail).
bool StorageBackendVm::startKeyPiece(WorkerPool& pool, BufferedFileReader& reader, std::uint64_t at,
                                     KeyPiece& piece, bool checkCrcs) {
  const std::uint64_t size = _writeOffset;
  if (at >= size || reader.loadBytes(4) < 4) return false;
  std::span<const std::uint8_t> loaded = reader.loaded();
  piece.bytes = wholeFrames(loaded, piece.starts, piece.badLength);
  if (piece.bytes == 0 && !piece.badLength) {
    // A frame longer than what is loaded.
    const std::uint32_t length = le::load32(loaded.data());
    if (length > size - at || reader.loadBytes(length) < length) return false;
    loaded = reader.loaded();
    piece.bytes = wholeFrames(loaded, piece.starts, piece.badLength);
  }
  piece.base = at;
  const std::size_t frames = piece.starts.size();
  piece.keys.resize(frames);
  piece.deleted.resize(frames);
  piece.stops.assign(partsFor(frames), frames);
  piece.errors.assign(partsFor(frames), nullptr);
  pool.start(partsFor(frames), [&piece, loaded, checkCrcs](std::size_t part) {
    const std::size_t to = std::min(piece.starts.size(), (part + 1) * kFramesPerPart);
    for (std::size_t i = part * kFramesPerPart; i < to; ++i) {
      const std::uint32_t start = piece.starts[i];
      if (checkCrcs && BinaryReader::goodFrameLength(loaded, start) == 0) {
        piece.stops[part] = i;
        return;
      }
      try {
        BinaryReader body(loaded.subspan(start + 4, piece.length(i) - 8));
        piece.keys[i] = body.readKey();
        piece.deleted[i] = body.availableBytes() == 0;
      } catch (...) {
        piece.stops[part] = i;
        piece.errors[part] = std::current_exception();
        return;
      }
    }
  });
  return true;
}

// Enters a scanned piece's keys; returns true when the good frames end in it.
bool StorageBackendVm::applyKeys(KeyPiece& piece, FrameHelper::Scan& scan, std::uint64_t& end,
                                 DurableIndex& live, ScanMode mode) {
  // The index is sized once from what the first piece foretells instead of
  // growing step by step.
  const bool first = piece.base == 0 && piece.bytes > 0 && piece.bytes < _writeOffset;
  const auto foretold = [&](std::uint64_t n) {
    return static_cast<std::size_t>((n * _writeOffset + piece.bytes - 1) / piece.bytes);
  };
  if (first) {
    // Text keys before they go in: their table reads every text again to grow.
    std::uint64_t texts = 0, textBytes = 0;
    for (const Key& key : piece.keys) {
      if (!key.isString()) continue;
      ++texts;
      textBytes += key.asString().size();
    }
    if (texts > 0) live.reserveTexts(foretold(texts), foretold(textBytes));
  }
  for (std::size_t part = 0; part < piece.stops.size(); ++part) {
    const std::size_t to = std::min(piece.starts.size(), (part + 1) * kFramesPerPart);
    for (std::size_t i = part * kFramesPerPart; i < std::min(to, piece.stops[part]); ++i) {
      const Key& key = piece.keys[i];
      if (piece.deleted[i]) {
        scan.garbage += live.erase(key);
        continue;
      }
      if (key.isInt()) scan.largestIntKey = std::max(scan.largestIntKey, key.asInt());
      scan.garbage += live.set(key, piece.base + piece.starts[i], piece.length(i));
    }
    if (piece.stops[part] < to) {
      const std::size_t stop = piece.stops[part];
      end = piece.base + piece.starts[stop];
      if (piece.errors[part]) {
        if (mode != ScanMode::SetAside) {
          asUndecodable(_dataPath, [&] { std::rethrow_exception(piece.errors[part]); });
        }
        scan.setAside.push_back({end, end + piece.length(stop)});
      }
      return true;
    }
  }
  if (first) live.reserveForLoad(foretold(live.size() + static_cast<std::uint64_t>(scan.garbage)));
  end = piece.base + piece.bytes;
  return piece.badLength;
}

// The live values are decoded in parts on the workers while this thread
// inserts the previous piece's values; the first error in file order fails
// the open, as one pass would.
void StorageBackendVm::loadValues(WorkerPool& pool, BufferedFileReader& values, LoadArena* arena,
                                  std::uint64_t end, const DurableIndex& live, Keystore& keystore) {
  struct Piece {
    std::vector<FrameHelper::LoadedRun> runs;  // one per part of kFramesPerPart frames
    std::vector<std::exception_ptr> errors;    // one per part
    PageVector<Keystore::LoadedKey> unsorted;  // the parts' room, kFramesPerPart each
  };
  Piece ready, decoding;
  const auto insertPiece = [&](Piece& piece) {
    // What the index allocates comes from the arena too; nothing is decoded
    // here, and the workers made the blocks.
    std::optional<LoadArena::Use> use;
    if (arena) use.emplace(*arena);
    asUndecodable(_dataPath, [&] {
      for (std::size_t part = 0; part < piece.runs.size(); ++part) {
        auto& run = piece.runs[part];
        keystore.insertLoaded(std::move(run.sorted), run.unsorted, std::move(run.bytes), run.size, _registry);
        if (piece.errors[part]) std::rethrow_exception(piece.errors[part]);
      }
    });
    piece.runs.clear();
    piece.errors.clear();
  };
  PageVector<std::uint32_t> starts;
  const auto shrunk = [this] { return UndecodableBoxError(_dataPath, errors::kNotEnoughBytes); };
  for (std::uint64_t at = 0; at < end;) {
    if (values.loadBytes(4) < 4) throw shrunk();
    auto loaded = values.loaded();
    loaded = loaded.first(static_cast<std::size_t>(std::min<std::uint64_t>(loaded.size(), end - at)));
    // The first pass checked every frame before end.
    bool badLength = false;
    const std::size_t used = wholeFrames(loaded, starts, badLength);
    if (used == 0) {
      const std::uint32_t length = le::load32(loaded.data());
      if (values.loadBytes(length) < length) throw shrunk();
      continue;
    }
    decoding.runs.clear();
    decoding.runs.resize(partsFor(starts.size()));
    decoding.errors.assign(partsFor(starts.size()), nullptr);
    // Only grown: its room is written just where a part is out of key order.
    if (decoding.unsorted.size() < starts.size()) decoding.unsorted.resize(starts.size());
    pool.start(decoding.errors.size(), [&, at, loaded](std::size_t part) {
      const std::size_t from = part * kFramesPerPart;
      const std::size_t count = std::min(starts.size() - from, kFramesPerPart);
      // Filled here and moved in once: neighbouring runs share cache lines.
      FrameHelper::LoadedRun run;
      try {
        FrameHelper::decodeLiveFrames(loaded, at, std::span(starts).subspan(from, count), live, _registry,
                                      arena, std::span(decoding.unsorted).subspan(from, count), run);
      } catch (...) {
        decoding.errors[part] = std::current_exception();
      }
      decoding.runs[part] = std::move(run);
    });
    try {
      insertPiece(ready);
    } catch (...) {
      pool.wait();  // the parts use this piece's buffers
      throw;
    }
    pool.wait();
    std::swap(ready, decoding);
    values.viewBytes(used);
    at += used;
  }
  insertPiece(ready);
}

// "<data file>.<kind>-<UTC yyyyMMdd-HHmmss>", with "-2", "-3", ... added
// while that name is taken: a later copy never replaces an earlier one.
std::string StorageBackendVm::sidePath(const char* kind) const {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  const std::string base = _dataPath + "." + kind + "-" + stamp;
  std::string path = base;
  for (int n = 2; _fs->exists(path); ++n) path = base + "-" + std::to_string(n);
  return path;
}

std::string StorageBackendVm::boxName() const {
  const std::size_t slash = _dataPath.find_last_of(io::pathSeparator());
  const std::string file = slash == std::string::npos ? _dataPath : _dataPath.substr(slash + 1);
  return file.substr(0, file.size() - 5);  // without ".vorn"
}

// What a load cannot use is kept beside the box, each time in a copy of its
// own, rather than destroyed; a failure to keep it fails the open before
// the file is cut or written anew.
std::string StorageBackendVm::keepAside(const std::vector<ByteRange>& ranges, const char* kind) {
  const std::string path = sidePath(kind);
  auto side = _fs->open(path, io::OpenMode::Replace);
  std::uint64_t total = 0;
  for (const ByteRange& range : ranges) total = std::max(total, range.size());
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(total, kLoadChunk)));
  std::uint64_t written = 0;
  for (const ByteRange& range : ranges) {
    for (std::uint64_t at = range.from; at < range.to;) {
      const std::size_t n =
          _file->readAt(at, buffer.data(), std::min<std::uint64_t>(buffer.size(), range.to - at));
      if (n == 0) break;
      side->writeAt(written, buffer.data(), n);
      written += n;
      at += n;
    }
  }
  side->sync();
  return path;
}

void StorageBackendVm::writeFrames(FrameBatch frames, WriteDone done) {
  if (!_openGroup) {
    _openGroup = _spareGroup ? std::move(_spareGroup) : std::make_shared<AppendGroup>();
    // Each request's own callback in the group carries its outcome.
    _sync.syncWriteNoResult([self = shared_from_this(), group = _openGroup] { self->appendNow(group); });
  }
  _openGroup->requests.push_back({std::move(frames), std::move(done), nullptr});
}

void StorageBackendVm::appendNow(const std::shared_ptr<AppendGroup>& shared) {
  AppendGroup& group = *shared;
  if (_openGroup == shared) _openGroup.reset();  // later appends form the next group
  if (_closed || _unusable) {
    const auto error = std::make_exception_ptr(VornError(_closed ? kBoxClosed : kBoxFileUnusable));
    for (auto& request : group.requests) request.error = error;
  } else {
    appendBatches(group.requests);
  }
  // In request order, so the keystore commits and rolls back oldest first.
  for (auto& request : group.requests) request.done(request.error);
  // Awaited writes come one at a time: the next one reuses this group.
  group.requests.clear();
  if (!_spareGroup && group.requests.capacity() <= kSpareRequests) _spareGroup = shared;
}

void StorageBackendVm::appendBatches(std::vector<AppendRequest>& requests) {
  // A batch that cannot be encoded fails alone and leaves nothing behind.
  // The bytes go out in pieces of about kAppendChunk, so a large append needs
  // no buffer of its own size.
  // Kept from the last append unless that one grew it large.
  if (!_appendWriter || _appendWriter->capacity() > kSpareWriter) _appendWriter.emplace(_registry, 512);
  BinaryWriter& writer = *_appendWriter;
  writer.truncate(0);
  std::uint64_t end = _writeOffset;
  const auto flush = [&] {
    _file->writeAt(end, writer.toBytes().data(), writer.size());
    end += writer.size();
    writer.truncate(0);
  };
  try {
    for (auto& request : requests) {
      const std::uint64_t batchStart = end + writer.size();
      for (const auto& frame : request.frames.frames()) {
        try {
          frame->length = writer.writeFrame(*frame);
        } catch (...) {
          request.error = std::current_exception();
          break;
        }
        if (writer.size() >= kAppendChunk) flush();
      }
      if (!request.error) continue;
      if (end > batchStart) {
        _file->truncate(batchStart);  // part of the batch went out already
        end = batchStart;
        writer.truncate(0);
      } else {
        writer.truncate(static_cast<std::size_t>(batchStart - end));
      }
    }
    if (writer.size() > 0) flush();
  } catch (...) {
    // Whatever part landed must not stay in front of the next append: cut
    // the file back, or take no more writes if even that fails.
    try {
      _file->truncate(_writeOffset);
    } catch (...) {
      _unusable = true;
    }
    for (auto& request : requests) {
      if (!request.error) request.error = std::current_exception();
    }
    return;
  }
  for (const auto& request : requests) {
    if (request.error) continue;
    for (const auto& frame : request.frames.frames()) {
      frame->offset = static_cast<std::int64_t>(_writeOffset);
      _writeOffset += *frame->length;
    }
  }
}

Future<void> StorageBackendVm::compact() {
  if (_compactionScheduled) return Future<void>::ready();
  _compactionScheduled = true;
  _openGroup.reset();
  return _sync.syncReadWrite([self = shared_from_this()] { self->compactNow(); });
}

void StorageBackendVm::compactNow() {
  if (_closed) throw VornError(kBoxClosed);
  if (_unusable) throw VornError(kBoxFileUnusable);
  // What the file holds is what was acknowledged: appends that failed were
  // cut off again, later ones wait behind this task. Its frames were checked
  // when the box was loaded or written here; a length or key that makes no
  // sense still stops the scan.
  DurableIndex live;
  {
    WorkerPool pool = passPool();
    FrameHelper::Scan scan;
    BufferedFileReader reader(*_file, kLoadChunk);
    if (indexKeys(pool, reader, scan, live, ScanMode::Compact) != _writeOffset) {
      // Copying only the frames before a damaged one would lose the rest.
      if (_file->size() < _writeOffset) throw VornError("Could not compact box: Unexpected EOF.");
      throw VornError("Could not compact box: its file is damaged.");
    }
  }
  rewriteLive(live);
  _compactionScheduled = false;
}

void StorageBackendVm::rewriteLive(DurableIndex& live) {
  std::vector<DurableIndex::Ref> order = live.refs();
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return *a.offset < *b.offset; });

  const std::string copyPath = compactionPath(_dataPath);
  auto copy = _fs->open(copyPath, io::OpenMode::Replace);
  BufferedFileReader reader(*_file);
  BufferedFileWriter writer(*copy);
  for (const auto& entry : order) {
    const std::uint64_t offset = *entry.offset;
    if (offset != reader.position()) {
      if (offset < reader.position()) throw VornError("Could not compact box: Unexpected EOF.");
      reader.skipBytes(offset - reader.position());  // dead frames are never read
    }
    if (reader.loadBytes(entry.length) < entry.length)
      throw VornError("Could not compact box: Unexpected EOF.");
    *entry.offset = writer.written();
    writer.write(reader.viewBytes(entry.length));
  }
  writer.flush();
  copy->sync();
  // Until the rename succeeded the old file and its handle stay in use; after
  // it the copy's handle is the data file's.
  _fs->rename(copyPath, _dataPath);
  _file = std::move(copy);
  _writeOffset = writer.written();
  _fs->syncFolder(io::parentFolder(_dataPath));
}

Future<void> StorageBackendVm::close() {
  _openGroup.reset();
  return _sync.syncReadWrite([self = shared_from_this()] { self->closeNow(); });
}

void StorageBackendVm::closeNow() {
  if (_closed) return;
  _closed = true;
  _file.reset();
  if (_lock) {
    auto lock = std::move(_lock);
    lock->removeAndRelease();
  }
}

}  // namespace vorn
