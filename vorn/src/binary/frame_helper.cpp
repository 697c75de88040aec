#include "binary/frame_helper.h"

#include "backend/durable_index.h"
#include "util/little_endian.h"

#include <vorn/binary_reader.h>
#include <vorn/keystore.h>
#include <vorn/load_arena.h>

#include <algorithm>

namespace vorn {

std::int64_t FrameHelper::framesFromBytes(std::span<const std::uint8_t> bytes, Keystore& keystore,
                                          const TypeRegistry* registry) {
  DurableIndex live;
  Scan scan;
  const std::size_t end = indexFrames(bytes, 0, live, scan);
  loadLiveFrames(bytes.first(end), 0, live, keystore, registry);
  keystore.addLoadedGarbage(scan.garbage, scan.largestIntKey);
  return end < bytes.size() ? static_cast<std::int64_t>(end) : -1;
}

std::size_t FrameHelper::indexFrames(std::span<const std::uint8_t> bytes, std::uint64_t base,
                                     DurableIndex& live, Scan& scan) {
  std::size_t at = 0;
  while (bytes.size() - at >= 4) {
    const std::uint32_t length = le::load32(bytes.data() + at);
    if (length >= 8 && bytes.size() - at < length) break;  // incomplete here
    if (BinaryReader::goodFrameLength(bytes, at) == 0) {
      scan.damaged = true;
      break;
    }
    BinaryReader body(bytes.subspan(at + 4, length - 8));
    Key key = body.readKey();
    if (body.availableBytes() == 0) {
      scan.garbage += live.erase(key);
    } else {
      if (key.isInt()) scan.largestIntKey = std::max(scan.largestIntKey, key.asInt());
      scan.garbage += live.set(key, base + at, length);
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
    if (bytes.size() - at < length) break;
    if (FramePtr frame = decodeLive(bytes, at, base, live, registry)) keystore.insert(frame, false);
    at += length;
  }
  return at;
}

void FrameHelper::decodeLiveFrames(std::span<const std::uint8_t> bytes, std::uint64_t base,
                                   std::span<const std::uint32_t> starts, const DurableIndex& live,
                                   const TypeRegistry* registry, LoadedRun& out) {
  const auto before = [](const KeyIndex::Entry& a, const KeyIndex::Entry& b) {
    return compareKeys(a.key, b.key) < 0;
  };
  bool sorted = true;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    FramePtr frame = decodeLive(bytes, starts[i], base, live, registry);
    if (!frame) continue;
    // Room for the rest at the first live value: a part of garbage takes none.
    if (out.entries.empty()) out.entries.reserve(starts.size() - i);
    out.hasObjects = out.hasObjects || bindableOf(frame->value) != nullptr;
    Key key = frame->key;
    out.entries.push_back(KeyIndex::Entry{std::move(key), std::move(frame)});
    const std::size_t n = out.entries.size();
    if (sorted && n > 1) sorted = before(out.entries[n - 2], out.entries[n - 1]);
  }
  if (!sorted) std::sort(out.entries.begin(), out.entries.end(), before);
}

}  // namespace vorn
