#pragma once

#include "backend/durable_index.h"
#include "binary/frame_helper.h"
#include "util/page_memory.h"
#include "util/read_write_sync.h"

#include <vorn/binary_writer.h>
#include <vorn/executor.h>
#include <vorn/file_system.h>
#include <vorn/key.h>
#include <vorn/key_index.h>
#include <vorn/storage_backend.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn {

class BufferedFileReader;
class LoadArena;
class WorkerPool;

// The file storage of one box: its data file, held open for positional
// reads and writes, and the lock that marks the box as open.
//
// A load steps past damaged bytes to the next frame that passes its checks
// and keeps every good frame after them. Damaged bytes inside the file are
// copied beside it and the file is then written anew from its good frames
// (as a compaction writes it), so no later open reads them again and appends
// go on from a clean end; a damaged tail is copied aside and cut off.
//
// Compaction copies what a scan of the file itself finds live, not what the
// keystore (which already shows writes still on their way) holds, so a write
// queued behind a compaction, or one that failed and was cut off again, can
// never drop or corrupt a value that was acknowledged. The scan's index of
// the file lives only while a load or a compaction runs: kept beside an open
// box it would cost as much memory as the box's keys.
class StorageBackendVm final : public StorageBackend, public std::enable_shared_from_this<StorageBackendVm> {
 public:
  StorageBackendVm(std::shared_ptr<io::FileSystem> fs, std::shared_ptr<Executor> executor,
                   std::string dataPath, std::unique_ptr<io::FileLock> lock);
  ~StorageBackendVm() override;

  // Opens the data file's handle and sets the write offset to its length.
  void open();

  void initialize(const TypeRegistry* registry, Keystore& keystore) override;
  // After an initialize() that failed on a record that cannot be decoded:
  // writes the file anew without the frames whose key or value cannot be
  // decoded, which go to "<data file>.bad-<time>", so that initialize() can
  // load the rest. Damaged bytes are handled as a load handles them.
  void setAsideUndecodable(const TypeRegistry* registry);
  void writeFrames(FrameBatch frames, WriteDone done) override;
  Future<void> compact() override;
  Future<void> close() override;
  Future<void> whenIdle() override { return _sync.whenIdle(); }

  const std::string& path() const override { return _dataPath; }
  bool supportsCompaction() const override { return true; }

  std::uint64_t writeOffset() const { return _writeOffset; }
  bool compactionScheduled() const { return _compactionScheduled; }
  // The path of the compaction copy: the data path with ".vorn" replaced.
  static std::string compactionPath(const std::string& dataPath);

 private:
  // Appends requested while none of them has started share one write; each
  // still succeeds or fails on its own.
  struct AppendRequest {
    FrameBatch frames;
    WriteDone done;
    std::exception_ptr error;  // set when the append failed
  };
  struct AppendGroup {
    std::vector<AppendRequest> requests;
  };

  void appendNow(const std::shared_ptr<AppendGroup>& group);
  // Sets the error of each request that could not be appended.
  void appendBatches(std::vector<AppendRequest>& requests);
  void compactNow();
  void closeNow();
  // Copies the file's bytes in ranges, back to back, to a new side file
  // "<data file>.<kind>-<time>", synced, and returns its path.
  std::string keepAside(const std::vector<ByteRange>& ranges, const char* kind);
  std::string sidePath(const char* kind) const;
  // The box's name, for the console.
  std::string boxName() const;
  // Keeps what a scan stepped past beside the box, each with its console
  // line, then writes the file anew from the frames in live.
  void repair(const FrameHelper::Scan& scan, std::uint64_t end, DurableIndex& live);
  // Replaces the data file with a copy of the frames in live, in file order,
  // and points live at their places in it. Until the rename the old file
  // stays in use; a copy left by a crash is deleted by the next open.
  void rewriteLive(DurableIndex& live);

  // Loading, in two passes over the file read piece by piece (it never has
  // to fit in memory at once). The first enters the key of every good frame
  // into an index of the file (live) and returns where the good frames end
  // (a damaged tail follows when that is before the file's end); the second
  // decodes only the live values into the keystore. Compaction runs the
  // first pass alone.
  enum class ScanMode {
    Load,      // damaged bytes are stepped past; a key that cannot be decoded fails
    SetAside,  // the same, but a frame whose key cannot be decoded is set aside
    Compact,   // the frames were checked when the box loaded: no CRCs, no stepping past
  };
  struct KeyPiece;
  std::uint64_t indexKeys(WorkerPool& pool, BufferedFileReader& reader, FrameHelper::Scan& scan,
                          DurableIndex& live, ScanMode mode = ScanMode::Load);
  // The good frames from `from` on, up to the first that is damaged or set aside.
  std::uint64_t indexRun(WorkerPool& pool, BufferedFileReader& reader, std::uint64_t from,
                         FrameHelper::Scan& scan, DurableIndex& live, ScanMode mode);
  bool startKeyPiece(WorkerPool& pool, BufferedFileReader& reader, std::uint64_t at, KeyPiece& piece,
                     bool checkCrcs);
  bool applyKeys(KeyPiece& piece, FrameHelper::Scan& scan, std::uint64_t& end, DurableIndex& live,
                 ScanMode mode);
  // The first offset after `damaged` where a frame starts
  // (FrameHelper::startsFrame), or the file's end.
  std::uint64_t nextFrameStart(BufferedFileReader& reader, std::uint64_t damaged);
  // Moves the live frames whose values cannot be decoded to scan.setAside.
  void setAsideUndecodableValues(BufferedFileReader& reader, DurableIndex& live, FrameHelper::Scan& scan);
  // arena: where the values' bytes come from, or null for the heap.
  void loadValues(WorkerPool& pool, BufferedFileReader& reader, LoadArena* arena, std::uint64_t end,
                  const DurableIndex& live, Keystore& keystore);
  // The worker threads a pass over the file is worth.
  WorkerPool passPool() const;
  // The whole frames at the start of bytes: their starts go to starts, and
  // the bytes they take are returned. badLength: the next frame's length is
  // one no frame can have.
  static std::size_t wholeFrames(std::span<const std::uint8_t> bytes, PageVector<std::uint32_t>& starts,
                                 bool& badLength);
  static std::size_t partsFor(std::size_t frames) { return (frames + kFramesPerPart - 1) / kFramesPerPart; }

  // Files are loaded through a buffer of this size: a huge page.
  static constexpr std::size_t kLoadChunk = 2 << 20;
  // Files of at least this size have their values decoded on worker threads,
  // one per kBytesPerLoadThread and at most kLoadThreads of them, in parts of
  // kFramesPerPart frames.
  static constexpr std::uint64_t kParallelLoad = 2 << 20;
  static constexpr std::uint64_t kBytesPerLoadThread = 2 << 20;
  static constexpr unsigned kLoadThreads = 7;
  // Files of at least this size load their values' bytes into a LoadArena.
  static constexpr std::uint64_t kArenaLoad = std::uint64_t{2} << 20;
  // A part's live values make a few blocks of the keystore's index; parts
  // this large keep the workers from queueing for the next one.
  static constexpr std::size_t kFramesPerPart = 8 * KeyIndex::kBlockMax;
  // Large appends are written in pieces of about this size.
  static constexpr std::size_t kAppendChunk = 1 << 20;

  std::shared_ptr<io::FileSystem> _fs;
  std::string _dataPath;
  std::unique_ptr<io::FileLock> _lock;
  std::unique_ptr<io::RandomAccessFile> _file;
  std::uint64_t _writeOffset = 0;
  const TypeRegistry* _registry = nullptr;
  std::shared_ptr<AppendGroup> _openGroup;  // queued, not started
  // Kept between appends, which then allocate neither, unless they grew
  // beyond these sizes.
  static constexpr std::size_t kSpareRequests = 64;
  static constexpr std::size_t kSpareWriter = 64 << 10;
  std::shared_ptr<AppendGroup> _spareGroup;
  std::optional<BinaryWriter> _appendWriter;
  bool _compactionScheduled = false;
  bool _unusable = false;  // a failed append could not be cut off again
  bool _closed = false;
  ReadWriteSync _sync;
};

}  // namespace vorn
