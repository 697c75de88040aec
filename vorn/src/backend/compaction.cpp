/*
 * Decides when to compact and supplies buffered file access for it. In the reader, _fileOffset is
 * where the loaded bytes end and _cursor the next one to consume; callers load first, then view.
 * The writer fills its file from offset 0 and needs a last flush(), as nothing else writes out the
 * tail.
 */
#include "backend/compaction.h"

#include <algorithm>
#include <cstring>

namespace vorn {

bool defaultCompactionStrategy(std::int64_t entries, std::int64_t deletedEntries) {
  if (deletedEntries <= 60) return false;
  if (entries <= 0) return true;
  // 61 garbage frames against 400 live keys give 0.1525 and compact; against 410 they give 0.149
  // and do not.
  return static_cast<double>(deletedEntries) / static_cast<double>(entries) > 0.15;
}

BufferedFileReader::BufferedFileReader(io::RandomAccessFile& file, std::size_t bufferSize)
    : _file(file), _buffer(bufferSize) {}

std::size_t BufferedFileReader::loadBytes(std::size_t n) {
  std::size_t unconsumed = _loaded - _cursor;
  if (unconsumed >= n) return unconsumed;
  if (_buffer.size() < n) {
    ZeroedArray<std::uint8_t> bigger(n);
    std::memcpy(bigger.begin(), _buffer.begin() + _cursor, unconsumed);
    _buffer = std::move(bigger);
  } else if (_cursor > 0) {
    // With 10 bytes left in a full 64000-byte buffer and n = 20, the 10 move to the front and up
    // to 63990 are read in behind them. Views handed out earlier no longer hold their bytes.
    std::memmove(_buffer.begin(), _buffer.begin() + _cursor, unconsumed);
  }
  _cursor = 0;
  std::size_t read = _file.readAt(_fileOffset, _buffer.begin() + unconsumed, _buffer.size() - unconsumed);
  _loaded = unconsumed + read;
  _fileOffset += read;
  return _loaded;
}

void BufferedFileReader::skipBytes(std::uint64_t n) {
  const std::size_t buffered = static_cast<std::size_t>(std::min<std::uint64_t>(n, _loaded - _cursor));
  _cursor += buffered;
  // Skipping 100 bytes with 30 loaded moves the file offset on by the other 70.
  if (n > buffered) {
    _fileOffset += n - buffered;
    _loaded = _cursor = 0;
  }
}

void BufferedFileReader::seek(std::uint64_t offset) {
  // The file offset of the buffer's first byte: consumed bytes still in the buffer can be sought
  // back to.
  const std::uint64_t loadedFrom = _fileOffset - _loaded;
  if (offset >= loadedFrom && offset <= _fileOffset) {
    _cursor = static_cast<std::size_t>(offset - loadedFrom);
    return;
  }
  _fileOffset = offset;
  _loaded = _cursor = 0;
}

std::span<const std::uint8_t> BufferedFileReader::viewBytes(std::size_t n) {
  std::span<const std::uint8_t> view(_buffer.begin() + _cursor, std::min(n, _loaded - _cursor));
  _cursor += view.size();
  return view;
}

BufferedFileWriter::BufferedFileWriter(io::RandomAccessFile& file, std::size_t limit)
    : _file(file), _limit(limit) {
  _pending.reserve(limit);
}

void BufferedFileWriter::write(std::span<const std::uint8_t> bytes) {
  _pending.insert(_pending.end(), bytes.begin(), bytes.end());
  if (_pending.size() >= _limit) flush();
}

void BufferedFileWriter::flush() {
  if (_pending.empty()) return;
  _file.writeAt(_offset, _pending.data(), _pending.size());
  _offset += _pending.size();
  _pending.clear();
}

}  // namespace vorn
