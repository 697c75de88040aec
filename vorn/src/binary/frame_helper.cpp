/*
 * Loads the frames of a box file in two passes. indexFrames() reads the keys, steps past damage
 * and notes in a DurableIndex where each key's latest frame lies; the second pass then decodes the
 * frames that the index still holds as live. framesFromBytes() runs both over a whole file, while
 * decodeLiveFrames() does the second pass for a list of frame starts and copies checked frames
 * instead of building values. The second pass trusts the lengths it finds, so it must be given
 * only frames that the first accepted.
 */
#include "binary/frame_helper.h"

#include "backend/durable_index.h"
#include "util/little_endian.h"

#include <vorn/binary_reader.h>
#include <vorn/keystore.h>
#include <vorn/load_arena.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vorn {

std::int64_t FrameHelper::framesFromBytes(std::span<const std::uint8_t> bytes, Keystore& keystore,
                                          const TypeRegistry* registry) {
  DurableIndex live;
  Scan scan;
  const std::size_t end = indexFrames(bytes, live, scan);
  // The good frames lie between the damaged bytes.
  std::uint64_t from = 0;
  // With bytes 40 to 55 skipped and the good frames ending at 100, this loads 0 to 40, and the
  // call after the loop loads 55 to 100. The base passed along turns positions in a part back into
  // file offsets, which the index uses.
  for (const ByteRange& skipped : scan.skipped) {
    loadLiveFrames(bytes.subspan(from, skipped.from - from), from, live, keystore, registry);
    from = skipped.to;
  }
  loadLiveFrames(bytes.subspan(from, end - from), from, live, keystore, registry);
  keystore.addLoadedGarbage(scan.garbage, scan.largestIntKey);
  // The first damage is reported even though good frames after it were loaded.
  if (!scan.skipped.empty()) return static_cast<std::int64_t>(scan.skipped.front().from);
  return end < bytes.size() ? static_cast<std::int64_t>(end) : -1;
}

// Reads the kind byte and the text length behind the 4 length bytes, so the header must be
// readable that far. An integer key needs 4 + 5 + 4 = 13 bytes, the text key "ab" 10 + 2 = 12.
bool FrameHelper::plausibleFrameHeader(const std::uint8_t* header, std::uint64_t remaining) {
  const std::uint32_t length = le::load32(header);
  if (length > remaining) return false;
  switch (header[4]) {
    case 0x00:  // an integer key: 5 bytes
      return length >= 13;
    case 0x01:  // a text key: its byte count, then its bytes
      return length >= kSmallestFrame + header[5];
    default:
      return false;
  }
}

bool FrameHelper::startsFrame(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The size test must come first so that the header can be read, and the CRC, which runs over the
  // whole frame, comes last.
  return bytes.size() - at >= kSmallestFrame && plausibleFrameHeader(bytes.data() + at, bytes.size() - at) &&
         BinaryReader::goodFrameLength(bytes, at) != 0;
}

// Positions stored in live count from the start of bytes.
std::size_t FrameHelper::indexFrames(std::span<const std::uint8_t> bytes, DurableIndex& live, Scan& scan) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (BinaryReader::goodFrameLength(bytes, at) == 0) {
      std::size_t next = at + 1;
      while (next < bytes.size() && !startsFrame(bytes, next)) ++next;
      // Leaves at on the first damaged byte, so the value returned is the start of the tail.
      if (next == bytes.size()) break;  // a damaged tail
      scan.skipped.push_back({at, next});
      at = next;
      continue;
    }
    const std::uint32_t length = le::load32(bytes.data() + at);
    // Dropping 8 bytes removes the length field and the CRC; a good frame has at least those, so
    // this cannot wrap.
    BinaryReader body(bytes.subspan(at + 4, length - 8));
    Key key = body.readKey();
    // Nothing after the key means a deletion, which takes the key out of the index again.
    if (body.availableBytes() == 0) {
      scan.garbage += live.erase(key);
    } else {
      if (key.isInt()) scan.largestIntKey = std::max(scan.largestIntKey, key.asInt());
      scan.garbage += live.set(key, at, length);
    }
    at += length;
  }
  return at;
}

FramePtr FrameHelper::decodeLive(std::span<const std::uint8_t> bytes, std::size_t at, std::uint64_t base,
                                 const DurableIndex& live, const TypeRegistry* registry) {
  const std::uint32_t length = le::load32(bytes.data() + at);
  const std::uint64_t offset = base + at;
  BinaryReader body(bytes.subspan(at + 4, length - 8), registry);
  Key key = body.readKey();
  // Only the key has been decoded so far; a deletion or a frame that a later one replaced stops
  // here.
  if (body.availableBytes() == 0 || !live.holds(key, offset)) return nullptr;
  Value value = body.read();
  return makeLoaded<Frame>(
      Frame{std::move(key), std::move(value), false, length, static_cast<std::int64_t>(offset)});
}

std::size_t FrameHelper::loadLiveFrames(std::span<const std::uint8_t> bytes, std::uint64_t base,
                                        const DurableIndex& live, Keystore& keystore,
                                        const TypeRegistry* registry) {
  std::size_t at = 0;
  while (bytes.size() - at >= 4) {
    const std::uint32_t length = le::load32(bytes.data() + at);
    // A frame cut off at the end is left alone, and the returned count tells the caller where it
    // starts.
    if (bytes.size() - at < length) break;
    if (FramePtr frame = decodeLive(bytes, at, base, live, registry)) keystore.insert(frame, false);
    at += length;
  }
  return at;
}

void FrameHelper::decodeLiveFrames(std::span<const std::uint8_t> bytes, std::uint64_t base,
                                   std::span<const std::uint32_t> starts, const DurableIndex& live,
                                   const TypeRegistry* registry, LoadArena* arena,
                                   std::span<Keystore::LoadedKey> unsortedRoom, LoadedRun& out) {
  // The first pass read every key, so they are read here without checks.
  std::vector<std::uint32_t> liveStarts;
  liveStarts.reserve(starts.size());
  std::size_t total = 0;
  bool sorted = true;
  std::optional<KeyView> previous;
  for (const std::uint32_t at : starts) {
    const KeyView key = KeyIndex::Entry::loadedKey(bytes.data() + at);
    if (!live.isLatest(key, base + at)) continue;
    // Told from the file's bytes, while they are at hand: the entries go
    // straight to where they stay.
    if (sorted && previous) {
      sorted =
          previous->isInt && key.isInt ? previous->integer < key.integer : compareKeys(*previous, key) < 0;
    }
    previous = key;
    // The CRCs are not copied, so live frames of 20 and 30 bytes need 16 + 26 = 42.
    total += le::load32(bytes.data() + at) - 4;
    liveStarts.push_back(at);
  }
  if (liveStarts.empty()) return;
  // Only the bytes and the blocks come from the arena: the objects decoded
  // below to check the values are dropped at once, and it reuses no space.
  std::optional<LoadArena::Use> use;
  if (arena) use.emplace(*arena);
  out.bytes = allocateLoadedBytes(total);
  out.size = total;
  if (sorted) {
    // Blocks made at their size.
    out.sorted.resize((liveStarts.size() + KeyIndex::kBlockMax - 1) / KeyIndex::kBlockMax);
    // The division above rounds up. If kBlockMax were 4, 10 live frames would get three blocks
    // with room for 4, 4 and 2.
    for (std::size_t b = 0; b < out.sorted.size(); ++b) {
      out.sorted[b].reserve(std::min(KeyIndex::kBlockMax, liveStarts.size() - b * KeyIndex::kBlockMax));
    }
  }
  use.reset();
  std::uint8_t* next = out.bytes.get();
  try {
    for (std::size_t i = 0; i < liveStarts.size(); ++i) {
      const std::uint8_t* frame = bytes.data() + liveStarts[i];
      const std::uint32_t length = le::load32(frame);
      BinaryReader body(bytes.subspan(liveStarts[i] + 4, length - 8), registry);
      const KeyView key = KeyIndex::Entry::loadedKey(frame);
      // Steps over the key: a kind byte and 4 integer bytes, or a kind byte, a length byte and the
      // text.
      body.skip(key.isInt ? 5 : 2 + key.text.size());
      // Must come before the copy and the entry, so that a value that cannot be decoded leaves no
      // entry behind.
      body.checkValue();
      // The length field is copied unchanged and still counts the CRC, hence length - 4 for the
      // step to the next copy.
      std::memcpy(next, frame, length - 4);
      const KeyIndex::Entry entry(next);
      next += length - 4;
      if (sorted) {
        out.sorted[i / KeyIndex::kBlockMax].push_back(entry);
      } else {
        // Runs out of key order are sorted once, all together, when the load ends.
        unsortedRoom[i] = Keystore::loadedKeyOf(entry);
        // Widened one entry at a time, so after a throw it covers just the entries that were
        // filled in.
        out.unsorted = unsortedRoom.first(i + 1);
      }
    }
  } catch (...) {
    // Only the blocks that got entries stay.
    std::erase_if(out.sorted, [](const KeyIndex::Block& block) { return block.empty(); });
    throw;
  }
}

}  // namespace vorn
