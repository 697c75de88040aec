#include "backend/storage_backend_vm.h"

#include <algorithm>

#include "backend/box_file_error.h"
#include "backend/compaction.h"
#include "backend/console.h"
#include "binary/binary_reader.h"
#include "binary/binary_writer.h"
#include "binary/frame_helper.h"
#include "box/keystore.h"
#include "util/little_endian.h"
#include "util/load_arena.h"
#include "util/worker_pool.h"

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

void StorageBackendVm::initialize(const TypeRegistry* registry, Keystore& keystore) {
  _registry = registry;
  const std::uint64_t size = _writeOffset;
  std::uint64_t end = 0;
  // Decoding errors fail the open as an undecodable box; file errors stay as they are.
  const auto decode = [this](const auto& step) -> std::size_t {
    try {
      return step();
    } catch (const VornError& e) {
      throw UndecodableBoxError(_dataPath, e.message());
    } catch (const std::exception& e) {
      throw UndecodableBoxError(_dataPath, e.what());
    }
  };
  // Two passes over the file, read piece by piece: keys first, then the live
  // values. The file never has to fit in memory at once.
  // Large files use a few worker threads for CRCs and values.
  // Objects of a large file come from an arena (declared first: it outlives the workers).
  LoadArena arena;
  const auto threads = static_cast<unsigned>(std::min<std::uint64_t>(kLoadThreads, size / kBytesPerLoadThread));
  WorkerPool pool(size >= kParallelLoad ? WorkerPool::threadsFor(std::max(threads, 1u)) : 0);
  std::vector<std::uint32_t> starts;  // of the whole frames in the loaded piece
  const auto frameStarts = [&starts](std::span<const std::uint8_t> loaded, bool& badLength) {
    starts.clear();
    std::size_t whole = 0;
    while (loaded.size() - whole >= 4) {
      const std::uint32_t length = le::load32(loaded.data() + whole);
      badLength = length < 8;
      if (badLength || loaded.size() - whole < length) break;
      starts.push_back(static_cast<std::uint32_t>(whole));
      whole += length;
    }
    return whole;
  };
  const auto partsOf = [&starts] { return (starts.size() + kFramesPerPart - 1) / kFramesPerPart; };
  FrameHelper::Scan scan;
  BufferedFileReader keys(*_file, kLoadChunk);
  std::vector<std::size_t> firstBad;  // per part: its first frame failing its CRC
  while (end < size && keys.loadBytes(4) >= 4) {
    const auto loaded = keys.loaded();
    bool badLength = false;
    std::size_t good = frameStarts(loaded, badLength);
    firstBad.assign(partsOf(), starts.size());
    pool.start(firstBad.size(), [&](std::size_t part) {
      const std::size_t to = std::min(starts.size(), (part + 1) * kFramesPerPart);
      for (std::size_t i = part * kFramesPerPart; i < to; ++i) {
        if (BinaryReader::goodFrameLength(loaded, starts[i]) == 0) {
          firstBad[part] = i;
          return;
        }
      }
    });
    pool.wait();
    const auto bad = std::find_if(firstBad.begin(), firstBad.end(), [&](std::size_t i) { return i < starts.size(); });
    if (bad != firstBad.end()) good = starts[*bad];
    const std::size_t used =
        decode([&] { return FrameHelper::indexFrames(loaded.first(good), end, _durable, scan, true); });
    if (bad != firstBad.end() || badLength) scan.damaged = true;
    keys.viewBytes(used);
    if (end == 0 && used > 0 && used < size) {
      // Sized once from the first piece instead of growing step by step: half
      // of the frames it foretells are taken as live, which a file whose
      // garbage ran that high still fits; more live keys cost one growth.
      const std::uint64_t frames = _durable.size() + static_cast<std::uint64_t>(scan.garbage);
      _durable.reserve(static_cast<std::size_t>(frames * (size / used) / 2));
    }
    end += used;
    if (scan.damaged) break;
    if (used == 0) {
      // A frame longer than what is loaded; one that runs past the end is torn.
      const std::uint32_t length = le::load32(keys.loaded().data());
      if (length > size - end || keys.loadBytes(length) < length) break;
    }
  }
  // The live values are decoded in parts on a few worker threads while this
  // thread inserts the previous piece's frames in file order; the first
  // error in file order fails the open, as one pass would.
  struct Piece {
    std::vector<FrameHelper::LoadedRun> runs;  // one per part of kFramesPerPart frames
    std::vector<std::exception_ptr> errors;    // one per part
  };
  Piece ready, decoding;
  const auto insertPiece = [&](Piece& piece) {
    decode([&] {
      for (std::size_t part = 0; part < piece.runs.size(); ++part) {
        keystore.insertLoaded(std::move(piece.runs[part].entries), piece.runs[part].hasObjects);
        if (piece.errors[part]) std::rethrow_exception(piece.errors[part]);
      }
      return std::size_t{0};
    });
    piece.runs.clear();
    piece.errors.clear();
  };
  BufferedFileReader values(*_file, kLoadChunk);
  const auto shrunk = [this] { return UndecodableBoxError(_dataPath, errors::kNotEnoughBytes); };
  for (std::uint64_t at = 0; at < end;) {
    if (values.loadBytes(4) < 4) throw shrunk();
    auto loaded = values.loaded();
    loaded = loaded.first(static_cast<std::size_t>(std::min<std::uint64_t>(loaded.size(), end - at)));
    // The first pass checked every frame before end.
    bool badLength = false;
    const std::size_t used = frameStarts(loaded, badLength);
    if (used == 0) {
      const std::uint32_t length = le::load32(loaded.data());
      if (values.loadBytes(length) < length) throw shrunk();
      continue;
    }
    decoding.runs.assign(partsOf(), {});
    decoding.errors.assign(partsOf(), nullptr);
    pool.start(decoding.errors.size(), [&, at](std::size_t part) {
      const std::size_t from = part * kFramesPerPart;
      const std::size_t count = std::min(starts.size() - from, kFramesPerPart);
      const LoadArena::Use use(arena);
      FrameHelper::LoadedRun& run = decoding.runs[part];
      run.entries.reserve(count);
      try {
        FrameHelper::decodeLiveFrames(loaded, at, std::span(starts).subspan(from, count), _durable, registry, run);
      } catch (...) {
        decoding.errors[part] = std::current_exception();
      }
      if (run.entries.capacity() > run.entries.size() * 2) run.entries.shrink_to_fit();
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
  keystore.addLoadedGarbage(scan.garbage, scan.largestIntKey);
  if (end < size) {
    console::print("Recovering corrupted box.");
    keepDamagedTail(end, size);
    _file->truncate(end);
  }
  _writeOffset = end;
}

// The cut-off bytes are kept beside the box (the latest cut only) rather
// than destroyed; a failure to keep them fails the open before anything is cut.
void StorageBackendVm::keepDamagedTail(std::uint64_t from, std::uint64_t to) {
  auto damaged = _fs->open(_dataPath + ".damaged", io::OpenMode::Replace);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kLoadChunk)));
  for (std::uint64_t at = from; at < to;) {
    const std::size_t n = _file->readAt(at, buffer.data(), std::min<std::uint64_t>(buffer.size(), to - at));
    if (n == 0) break;
    damaged->writeAt(at - from, buffer.data(), n);
    at += n;
  }
  damaged->sync();
}

Future<void> StorageBackendVm::writeFrames(std::vector<FramePtr> frames) {
  if (!_openGroup) {
    _openGroup = std::make_shared<AppendGroup>();
    _sync.syncWrite([self = shared_from_this(), group = _openGroup] { self->appendNow(*group); }).ignore();
  }
  Promise<void> promise;
  _openGroup->batches.push_back(std::move(frames));
  _openGroup->promises.push_back(promise);
  return promise.future();
}

void StorageBackendVm::appendNow(AppendGroup& group) {
  if (_openGroup.get() == &group) _openGroup.reset();  // later appends form the next group
  std::vector<std::exception_ptr> errors;
  if (_closed || _unusable) {
    errors.assign(group.batches.size(),
                  std::make_exception_ptr(VornError(_closed ? kBoxClosed : kBoxFileUnusable)));
  } else {
    errors = appendBatches(group.batches);
  }
  // In request order, so the keystore commits and rolls back oldest first.
  for (std::size_t i = 0; i < group.promises.size(); ++i) {
    if (errors[i]) {
      group.promises[i].setError(errors[i]);
    } else {
      group.promises[i].setValue();
    }
  }
}

std::vector<std::exception_ptr> StorageBackendVm::appendBatches(std::vector<std::vector<FramePtr>>& batches) {
  std::vector<std::exception_ptr> errors(batches.size());
  // A batch that cannot be encoded fails alone and leaves nothing behind.
  // The bytes go out in pieces of about kAppendChunk, so a large append needs
  // no buffer of its own size.
  BinaryWriter writer(_registry, 4096);
  std::uint64_t end = _writeOffset;
  const auto flush = [&] {
    _file->writeAt(end, writer.toBytes().data(), writer.size());
    end += writer.size();
    writer.truncate(0);
  };
  try {
    for (std::size_t i = 0; i < batches.size(); ++i) {
      const std::uint64_t batchStart = end + writer.size();
      for (const auto& frame : batches[i]) {
        try {
          frame->length = writer.writeFrame(*frame);
        } catch (...) {
          errors[i] = std::current_exception();
          break;
        }
        if (writer.size() >= kAppendChunk) flush();
      }
      if (!errors[i]) continue;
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
    for (auto& error : errors) {
      if (!error) error = std::current_exception();
    }
    return errors;
  }
  std::size_t written = 0;
  for (std::size_t i = 0; i < batches.size(); ++i) written += errors[i] ? 0 : batches[i].size();
  _durable.reserve(_durable.size() + written);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    if (errors[i]) continue;
    for (const auto& frame : batches[i]) {
      frame->offset = static_cast<std::int64_t>(_writeOffset);
      if (frame->deleted) {
        _durable.erase(frame->key);
      } else {
        _durable.set(frame->key, _writeOffset, *frame->length);
      }
      _writeOffset += *frame->length;
    }
  }
  return errors;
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
  std::vector<DurableIndex::Ref> order = _durable.refs();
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
    writer.write(reader.viewBytes(entry.length));
  }
  writer.flush();
  copy->sync();
  // Until the rename succeeded the old file and its handle stay in use; after
  // it the copy's handle is the data file's.
  _fs->rename(copyPath, _dataPath);
  _file = std::move(copy);
  std::uint64_t running = 0;
  for (const auto& entry : order) {
    *entry.offset = running;
    running += entry.length;
  }
  _writeOffset = running;
  _compactionScheduled = false;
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
