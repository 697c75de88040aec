#pragma once

#include "util/page_memory.h"

#include <vorn/file_system.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

// Whether a box with `entries` live keys and `deletedEntries` garbage frames
// should be compacted.
bool defaultCompactionStrategy(std::int64_t entries, std::int64_t deletedEntries);

inline constexpr std::size_t kCompactionChunk = 64000;

// Reads a file front to back in chunks, handing out views into its buffer.
class BufferedFileReader {
 public:
  explicit BufferedFileReader(io::RandomAccessFile& file, std::size_t bufferSize = kCompactionChunk);

  // Reads on until n bytes lie ahead in the buffer and returns how many do:
  // n or more, fewer only where the file ends before them.
  std::size_t loadBytes(std::size_t n);
  // Passes over the next n bytes without reading those not loaded yet.
  void skipBytes(std::uint64_t n);
  // Every loaded byte not yet consumed.
  std::span<const std::uint8_t> loaded() const { return {_buffer.begin() + _cursor, _loaded - _cursor}; }
  // The next n loaded bytes; n must not exceed what loadBytes reported.
  std::span<const std::uint8_t> viewBytes(std::size_t n);
  // Goes on at that file offset; what is still loaded from there is not
  // read again.
  void seek(std::uint64_t offset);
  // The file offset of the next unconsumed byte.
  std::uint64_t position() const { return _fileOffset - (_loaded - _cursor); }

 private:
  io::RandomAccessFile& _file;
  // A large one comes straight from the system's pages and goes back to it.
  ZeroedArray<std::uint8_t> _buffer;
  std::size_t _loaded = 0;
  std::size_t _cursor = 0;
  std::uint64_t _fileOffset = 0;
};

// Collects bytes and writes them in pieces of at least `limit` bytes.
class BufferedFileWriter {
 public:
  explicit BufferedFileWriter(io::RandomAccessFile& file, std::size_t limit = kCompactionChunk);
  void write(std::span<const std::uint8_t> bytes);
  void flush();
  std::uint64_t written() const { return _offset + _pending.size(); }

 private:
  io::RandomAccessFile& _file;
  std::size_t _limit;
  std::vector<std::uint8_t> _pending;
  std::uint64_t _offset = 0;
};

}  // namespace vorn
