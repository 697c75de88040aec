/*
 * Feeds byte strings to the frame reader and checks what comes out. The tables join good frames,
 * bodies given a correct CRC and deliberately broken bytes, and load the result into a fresh
 * keystore. Broken framing shows up as a recovery offset beside the surviving keys, while an
 * undecodable body behind a good CRC shows up as an exception. The last test reads frames one at a
 * time to check the length and offset they carry.
 */
#include "binary/frame_helper.h"
#include "codec_helpers.h"

#include <vorn/crc32.h>
#include <vorn/keystore.h>
#include <vorn/vorn_error.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vorn {
namespace {

using test::hex;
using ::testing::ElementsAreArray;

// A frame around a hand-made body, with a correct length and CRC.
Bytes wrap(const Bytes& body) {
  BinaryWriter writer;
  // The length counts itself and the CRC, 4 bytes each, so an empty body gives 8.
  writer.writeUint32(static_cast<std::uint32_t>(body.size() + 8));
  Bytes out(writer.toBytes().begin(), writer.toBytes().end());
  out.insert(out.end(), body.begin(), body.end());
  // The checksum covers the length field as well as the body, so it is taken before its own bytes
  // are appended, low byte first.
  std::uint32_t crc = Crc32::compute(out);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  return out;
}

Bytes frames(std::initializer_list<FramePtr> list) {
  BinaryWriter writer;
  // Nothing is put between frames, so a frame's offset is the sum of the lengths before it.
  for (const auto& f : list) writer.writeFrame(*f);
  return Bytes(writer.toBytes().begin(), writer.toBytes().end());
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Damaged bytes are stepped past to the next frame that passes its checks;
// the recovery offset is where the first damage begins.
TEST(Frames, RecoveryOffsetIsTheFirstIncompleteOrDamagedFrame) {
  // Length 4, key type 1, integer key 4, value type 1, bool 1, CRC 4.
  const Bytes one = frames({Frame::put(0, true)});  // 15 bytes
  const Bytes two = frames({Frame::put("b", "x")});
  const Bytes three = frames({Frame::put(3, 3)});
  const Bytes four = frames({Frame::put(4, true)});  // 15 bytes
  Bytes badCrc = two;
  badCrc.back() ^= 0x01;
  Bytes longer = two;
  // Low byte of the length: 17 becomes 32, which ends exactly where `four` does when that frame
  // follows.
  longer[0] += 15;  // would take in `four` if it were believed
  Bytes shortLength = hex("07000000 00000000");
  Bytes hugeLength = hex("FFFFFFFF 00");
  // A header of a frame with a text key inside damaged bytes, without its CRC.
  Bytes lookalike = hex("0C000000 01 02 6162 00000000");
  struct Case {
    const char* name;
    Bytes file;
    std::int64_t recovery;
    std::vector<Key> keys;
  };
  // A recovery of -1 means no damage was met. Keys are listed in keystore order, not file order,
  // so `four` before `three` still gives 0, 3, 4.
  const Case cases[] = {
      {"empty file", {}, -1, {}},
      {"good frames", one + two, -1, {0, "b"}},
      {"cut in the length field", one + Bytes{0x0F, 0x00}, 15, {0}},
      {"cut in the body", one + Bytes(two.begin(), two.end() - 3), 15, {0}},
      {"wrong CRC at the end", one + badCrc, 15, {0}},
      {"good frame after a bad one is kept", badCrc + one, 0, {0}},
      {"a length made longer is not believed", one + longer + four + three, 15, {0, 3, 4}},
      {"two damaged frames apart", badCrc + one + badCrc + three, 0, {0, 3}},
      {"damage in the middle, then a torn tail",
       one + badCrc + three + Bytes(two.begin(), two.end() - 1),
       15,
       {0, 3}},
      {"a lookalike header is stepped past", one + lookalike + three, 15, {0, 3}},
      {"garbage between frames", one + hex("01020304 0506") + three, 15, {0, 3}},
      {"length below 8", one + shortLength, 15, {0}},
      {"length beyond the file", one + hugeLength, 15, {0}},
      {"extra body bytes are skipped", wrap(hex("00 01000000 03 01 AABBCC")) + one, -1, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keystore keystore;
    EXPECT_EQ(FrameHelper::framesFromBytes(c.file, keystore, nullptr), c.recovery);
    EXPECT_THAT(keystore.getKeys(), ElementsAreArray(c.keys));
  }
}

// `wrap` makes length and CRC right, so there is no damage to step past and the decoding error has
// to reach the caller.
TEST(Frames, DamageInsideAFrameWithAGoodCrcFailsTheLoad) {
  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  // The text value claims 9 bytes with one left, and type byte 0x13 is the 19 in the message.
  const Case cases[] = {
      {"smallest length has no room for a key", wrap({}), "Not enough bytes available."},
      {"unsupported key type", wrap(hex("07 00")), "Unsupported key type. Frame might be corrupted."},
      {"value runs past the body", wrap(hex("00 00000000 04 09000000 61")), "Not enough bytes available."},
      {"unknown type byte", wrap(hex("00 00000000 13")),
       "Cannot read, unknown typeId: 19. Did you forget to register an adapter?"},
      {"malformed key text", wrap(hex("01 01 FF")), "Malformed UTF-8 text."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keystore keystore;
    EXPECT_EQ(test::messageOf([&] { FrameHelper::framesFromBytes(c.file, keystore, nullptr); }), c.message);
  }
}

TEST(Frames, ReadFramesCarryLengthAndOffset) {
  Bytes file = frames({Frame::put(0, true), Frame::deletion("ab")});
  BinaryReader reader(file);
  auto first = reader.readFrame();
  auto second = reader.readFrame();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->toString(), "Frame(key: 0, value: true, length: 15, offset: 0)");
  EXPECT_EQ(second->toString(), "Frame.deleted(key: ab, length: 12)");
  // The text of a deleted frame leaves the offset out, so it is checked by itself.
  EXPECT_EQ(second->offset, 15);
  EXPECT_EQ(reader.readFrame(), nullptr);  // at the end
  Frame expected{Key("ab"), Value(), true, 12, 99};
  EXPECT_EQ(*second, expected);  // the offset is not part of equality
}

}  // namespace
}  // namespace vorn
