#pragma once

#include <vorn/frame.h>
#include <vorn/keystore.h>
#include <vorn/load_arena.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorn {

class DurableIndex;
class TypeRegistry;

// The file bytes from `from` up to `to`.
struct ByteRange {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::uint64_t size() const { return to - from; }
};

class FrameHelper {
 public:
  // Inserts every live frame of a whole box file into the keystore in file
  // order, without change events, and counts the replaced and deleted ones as
  // garbage. Damaged bytes are stepped past to the next frame that starts
  // there (startsFrame), so every good frame after them still counts; a
  // damaged tail that no such frame follows ends the frames. Returns -1 for
  // bytes that are good frames to their very end; otherwise the offset where
  // the first incomplete or damaged frame starts (the recovery offset). A
  // frame whose CRC matched but whose key cannot be decoded throws, as does a
  // live value that cannot be decoded; a replaced value is never decoded.
  static std::int64_t framesFromBytes(std::span<const std::uint8_t> bytes, Keystore& keystore,
                                      const TypeRegistry* registry);

  // The shortest frame with a key: a deletion of the empty text.
  static constexpr std::size_t kSmallestFrame = 10;
  // Whether a frame may start at a header of kSmallestFrame bytes, with
  // `remaining` bytes of the file from there: a length that fits and leaves
  // room for its key, and a key of a known kind that fits its body. Damaged
  // bytes are stepped past only to a frame that passes this and its CRC.
  static bool plausibleFrameHeader(const std::uint8_t* header, std::uint64_t remaining);
  // A frame that passes plausibleFrameHeader and its CRC starts at `at`.
  static bool startsFrame(std::span<const std::uint8_t> bytes, std::size_t at);

  // The two passes of a load, for a file read piece by piece. The first reads
  // keys only and learns where each live key's latest frame lies; the second
  // decodes just those frames.
  struct Scan {
    std::int64_t garbage = 0;         // replaced and deleted frames
    std::int64_t largestIntKey = -1;  // of every frame that gave a value
    // Damaged bytes stepped past, each up to the next frame that starts
    // there; not a damaged tail, after which no frame starts.
    std::vector<ByteRange> skipped;
    // Whole frames that cannot be decoded, where a load sets them aside
    // instead of failing.
    std::vector<ByteRange> setAside;
  };
  // Indexes the good frames of bytes, stepping past damaged ones (into
  // scan.skipped), and returns where the good frames end: the start of a
  // damaged tail, or bytes.size().
  static std::size_t indexFrames(std::span<const std::uint8_t> bytes, DurableIndex& live, Scan& scan);
  // Inserts the live frames among the whole frames at the start of bytes;
  // returns the bytes of those whole frames.
  static std::size_t loadLiveFrames(std::span<const std::uint8_t> bytes, std::uint64_t base,
                                    const DurableIndex& live, Keystore& keystore,
                                    const TypeRegistry* registry);
  // The live values of some frames as the keystore takes them in: entries
  // pointing into bytes, the frames without their CRCs.
  struct LoadedRun {
    // In key order: the entries in index blocks; else every entry's
    // Keystore::loadedKeyOf(). Either made while the bytes are at hand, on
    // the thread that decoded them.
    std::vector<KeyIndex::Block> sorted;
    std::span<Keystore::LoadedKey> unsorted;  // in the room the caller gave
    LoadedBytes bytes;                        // from the arena while one is in use
    std::size_t size = 0;                     // of bytes
  };
  // The second pass split up: copies the live ones among the whole frames
  // that start at starts in bytes into out, each value checked to decode
  // (BinaryReader::checkValue). Throws at the first value that cannot be
  // decoded (out keeps those before it). Changes nothing shared, so parts of
  // one piece may be decoded at once on several threads. arena: where the
  // bytes and blocks come from, or null for the heap; unsortedRoom: room
  // for an entry per start.
  static void decodeLiveFrames(std::span<const std::uint8_t> bytes, std::uint64_t base,
                               std::span<const std::uint32_t> starts, const DurableIndex& live,
                               const TypeRegistry* registry, LoadArena* arena,
                               std::span<Keystore::LoadedKey> unsortedRoom, LoadedRun& out);

 private:
  // The frame at `at` when it is a live value, else null.
  static FramePtr decodeLive(std::span<const std::uint8_t> bytes, std::size_t at, std::uint64_t base,
                             const DurableIndex& live, const TypeRegistry* registry);
};

}  // namespace vorn
