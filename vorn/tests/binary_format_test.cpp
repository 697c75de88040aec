/*
 * Pins down the byte format of the box store by comparing encoded frames, values and keys with
 * literal bytes, so a change that would make existing files unreadable shows up here. Values go
 * out through a BinaryWriter and come back through a BinaryReader, mostly by way of encodeValue
 * and decodeValue; records also need a registry that holds an adapter for their type. Other tests
 * cover refusals: broken bytes, values that could not be read back, endless nesting and keys out
 * of range. Error texts are compared word for word, so rewording a message in the library means
 * changing it here too.
 */
#include "codec_helpers.h"
#include "test_records.h"

#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/crc32.h>
#include <vorn/vorn_error.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vorn {
namespace {

using test::decodeValue;
using test::encodeFrame;
using test::encodeValue;
using test::hex;
using test::makeTestRegistry;

TEST(BinaryFormat, WorkedFrameExamples) {
  // The length counts the whole frame, itself and the checksum included: 4 bytes of length, 5 for
  // the integer key 0 (type 00 and four bytes), 2 for true (type 03, then 01) and 4 of checksum
  // make 15, stored lowest byte first as 0F000000.
  EXPECT_EQ(encodeFrame(*Frame::put(0, true)), hex("0F000000 0000000000 0301 7F2655A4"));
  // A deletion carries no value bytes: 4 of length, 4 for the key (type 01, length 2, "ab") and 4
  // of checksum make 12, or 0C.
  EXPECT_EQ(encodeFrame(*Frame::deletion("ab")), hex("0C000000 01026162 BF23EF56"));
  // Integers are stored as doubles: type byte 01, then 7.0, which is 0x401C000000000000, lowest
  // byte first.
  EXPECT_EQ(encodeValue(7), hex("01 0000000000001C40"));
}

TEST(BinaryFormat, WorkedRecordExample) {
  auto registry = makeTestRegistry();
  auto tracker = std::make_shared<test::IdTracker>();
  tracker->userId = 17;
  tracker->name = "class";
  tracker->id = 3;
  // After the type byte 0x29 comes the field count 3, then for each field its index and a value
  // with its own type byte: field 0 is 17.0, field 1 a string with the four-byte length 5, field 2
  // is 3.0.
  Bytes expected =
      hex("29 03 00 01 00 00 00 00 00 00 31 40 01 04 05 00 00 00 63 6C 61 73 73 02 01 00 00 00 00 00 00 "
          "08 40");
  EXPECT_EQ(encodeValue(tracker, &registry), expected);
  auto back = decodeValue(expected, &registry).asRecord<test::IdTracker>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->userId, 17);
  EXPECT_EQ(back->name, "class");
  EXPECT_EQ(back->id, 3);
}

TEST(BinaryFormat, Crc32KnownValues) {
  std::string text = "123456789";
  Bytes bytes(text.begin(), text.end());
  // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
  EXPECT_EQ(Crc32::compute(bytes), 0xCBF43926u);
  EXPECT_EQ(Crc32::compute({}), 0u);
  // Longer than one eight-byte round, at an odd offset.
  Bytes big(1000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + 7);
  // A bit-by-bit reference to compare with: it starts from all ones, takes each byte lowest bit
  // first and is inverted at the end. The range from offset 3 has 997 bytes, which is 124 rounds
  // of eight and 5 left over, so the tail is covered too.
  std::uint32_t slow = 0xFFFFFFFFu;
  for (std::size_t i = 3; i < big.size(); ++i) {
    slow ^= big[i];
    for (int k = 0; k < 8; ++k) slow = (slow & 1) ? 0xEDB88320u ^ (slow >> 1) : slow >> 1;
  }
  EXPECT_EQ(Crc32::compute(big, 3, big.size() - 3), ~slow);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

using test::decodeValue;
using test::encodeValue;
using test::hex;

// The type byte is the first byte of the encoded value and is part of the file format, so these
// numbers must not change.
struct RoundTripCase {
  const char* name;
  Value value;
  std::uint8_t typeByte;
};

// The type byte follows the type the Value holds, not its contents: a List of nothing but integers
// stays 10 and does not turn into the integer list, 6.
TEST(ValueCodec, EveryKindRoundTripsUnderItsTypeByte) {
  const RoundTripCase cases[] = {
      {"null", Value(), 0},
      {"int", Value(-123456789), 1},
      {"int 2^53", Value(std::int64_t{1} << 53), 1},
      {"double", Value(3.25), 2},
      {"bool", Value(true), 3},
      {"string", Value("grüße 😀"), 4},
      {"empty string", Value(""), 4},
      {"bytes", Value(Bytes{0, 255, 7}), 5},
      {"int list", Value(IntList{1, -2, 3}), 6},
      {"double list", Value(DoubleList{0.5, -1e300}), 7},
      {"bool list", Value(BoolList{true, false, true}), 8},
      {"string list", Value(StringList{"a", "", "ß"}), 9},
      {"list with null", Value(List{Value(1), Value(), Value("x")}), 10},
      {"list of ints only", Value(List{Value(1), Value(2)}), 10},
      {"map in order", Value(Map{{Value("z"), Value(1)}, {Value(2), Value(List{})}, {Value("a"), Value()}}),
       11},
      {"date-time utc", Value(DateTime::fromMillisecondsSinceEpoch(1700000000123, true)), 18},
      {"date-time local", Value(DateTime::fromMillisecondsSinceEpoch(-86400000, false)), 18},
      {"date-time without tz", Value(DateTimeWithoutTZ{1234000}), 16},
      {"big integer", Value(*BigInt::parse("-123456789012345678901234567890")), 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = encodeValue(c.value);
    // Stops here on an empty result, since the next check reads the first byte.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], c.typeByte);
    EXPECT_EQ(decodeValue(bytes), c.value);
  }
}

TEST(ValueCodec, VornListStoresBoxNameAndKeys) {
  auto list = std::make_shared<UnresolvedVornList>("lessons", std::vector<Key>{3, "k"});
  Bytes bytes = encodeValue(list);
  // Type 0C, key count 2, the name with a one-byte length 7, then the keys. Each key brings its
  // own type byte: 00 with four bytes for 3, and 01 with length 1 for "k".
  EXPECT_EQ(bytes, hex("0C 02000000 07 6C6573736F6E73 00 03000000 01 01 6B"));
  auto back = decodeValue(bytes).get<VornListPtr>();
  EXPECT_EQ(back->boxName(), "lessons");
  EXPECT_EQ(back->keysToWrite(), (std::vector<Key>{3, "k"}));
  // A name stored with bytes above 0x7F reads one character per byte and writes back the same.
  Bytes latin = hex("0C 00000000 02 E9 41");
  // The single stored byte E9 becomes "é", which takes two bytes in memory, so the stored length 2
  // counts characters here and not UTF-8 bytes.
  EXPECT_EQ(decodeValue(latin).get<VornListPtr>()->boxName(), "éA");
  EXPECT_EQ(encodeValue(decodeValue(latin)), latin);
}

TEST(ValueCodec, IntegersReadBackTruncatedAndSaturated) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    double stored;
    std::int64_t read;
  };
  // Fractions are cut towards zero, so -2.9 gives -2. kMax has no exact double and becomes 2^63,
  // one more than an int64 can hold; the reader must clamp it, because converting it directly is
  // undefined in C++.
  const Case cases[] = {{7.0, 7},
                        {-2.9, -2},
                        {2.9, 2},
                        {1e300, kMax},
                        {-1e300, kMin},
                        {static_cast<double>(kMax), kMax},
                        {static_cast<double>(kMin), kMin}};
  for (const auto& c : cases) {
    // Written by hand because a Value holding 2.9 would be encoded as a double under type 2, never
    // as an integer under type 1.
    BinaryWriter writer;
    writer.writeByte(1);
    writer.writeDouble(c.stored);
    BinaryReader reader(writer.toBytes());
    EXPECT_EQ(reader.read(), Value(c.read)) << c.stored;
  }
  // kMax comes back intact only through the clamping: it is stored as 2^63. Its neighbour kMax - 1
  // rounds to the same double, so integers beyond 2^53 do not round-trip in general.
  EXPECT_EQ(decodeValue(encodeValue(kMax)), Value(kMax));
  EXPECT_EQ(decodeValue(encodeValue(IntList{kMin, kMax})), Value(IntList{kMin, kMax}));
}

TEST(ValueCodec, DecodeErrorsCarryTheirMessages) {
  std::string deep;
  // Each piece opens a list of one element that is again a list. The bytes end without an
  // innermost value, so the depth limit has to be hit before the 200th level; otherwise the error
  // would be about missing bytes.
  for (int i = 0; i < 200; ++i) deep += "0A 01000000 ";
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::string notEnough = "Not enough bytes available.";
  // The huge counts must be refused because the remaining bytes cannot hold that many elements.
  // The integer list shows it in small: it claims 2 elements of 8 bytes but brings only 8 bytes.
  const Case cases[] = {
      {"nothing", "", notEnough},
      {"short double", "02 0000", notEnough},
      {"string past end", "04 05000000 6162", notEnough},
      {"huge list count", "0A FFFFFFFF 00", notEnough},
      {"huge map count", "0B FFFFFF7F", notEnough},
      {"huge int list count", "06 02000000 0000000000000000", notEnough},
      {"huge vorn list count", "0C FFFFFFFF 00 00", notEnough},
      {"bad utf-8", "04 02000000 C328", "Malformed UTF-8 text."},
      {"surrogate", "04 03000000 EDA080", "Malformed UTF-8 text."},
      {"unassigned type", "0D", "Cannot read, unknown typeId: 13. Did you forget to register an adapter?"},
      {"unregistered adapter", "40",
       "Cannot read, unknown typeId: 64. Did you forget to register an adapter?"},
      {"infinite integer", "01 000000000000F07F", "Cannot convert a non-finite number to an integer."},
      {"nested too deeply", deep, "Value is nested too deeply."},
      {"date-time out of range", "12 0000000000C08F43 01",
       "Date-time out of range: 285978576338026496 milliseconds."},
      {"bad big integer", "11 03 317832", "Invalid big integer text."},
      {"wrong field kind", "29 01 00 04 01000000 78",
       "Field 0 of vorn::test::IdTracker cannot hold a value of type String."},
  };
  // Type byte 0x29 needs its adapter to get as far as the field check, while 0x40 (64) must have
  // none in this registry.
  auto registry = test::makeTestRegistry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::messageOf([&] { decodeValue(hex(c.bytes), &registry); }), c.message);
  }
  // what() puts the class name in front, message() does not; the table above holds the bare
  // message.
  EXPECT_STREQ(VornError("x").what(), "VornError: x");
}

// A box's open checks every value it loads without building it; whatever
// read() would refuse, the check must refuse with the same error, and it must
// end where read() ends.
TEST(ValueCodec, CheckingAValueAgreesWithReadingIt) {
  auto registry = test::makeTestRegistry();
  auto file = std::make_shared<test::FileInfo>();
  file->id = 4;
  file->name = "notes";
  file->expiresAt = DateTime::fromMillisecondsSinceEpoch(1000, true);
  file->size = 2.5;
  auto folder = std::make_shared<test::Folder>();
  folder->id = 1;
  // The same file object is reached three times, twice here and once as the cover. That is sharing
  // and not a cycle, so it must encode without an error.
  folder->files = std::vector{file, file};
  folder->cover = file;
  folder->hidden = true;
  const Value goodValues[] = {Value(),
                              Value(7),
                              Value(2.5),
                              Value(true),
                              Value("text \xC3\xA9"),
                              Value(Bytes{1, 2, 3}),
                              Value(IntList{1, -2}),
                              Value(DoubleList{0.5}),
                              Value(BoolList{true, false}),
                              Value(StringList{"a", ""}),
                              Value(List{Value(1), Value(), Value("x")}),
                              Value(Map{{Value("k"), Value(List{Value(1.5)})}}),
                              Value(DateTime::fromMillisecondsSinceEpoch(5, false)),
                              Value(DateTimeWithoutTZ{3000}),
                              Value(*BigInt::parse("123456789012345678901234567890")),
                              Value(file),
                              Value(folder),
                              Value(List{Value(folder), Value(file)})};
  std::vector<std::pair<std::string, Bytes>> cases;
  for (const auto& value : goodValues) cases.emplace_back(toString(value), encodeValue(value, &registry));
  // No messages are listed, since the two readers are compared with each other. The pairs with a
  // field stored twice differ only in which of the two values has the right kind.
  const std::pair<const char*, const char*> badBytes[] = {
      {"nothing", ""},
      {"short double", "02 0000"},
      {"string past end", "04 05000000 6162"},
      {"huge list count", "0A FFFFFFFF 00"},
      {"huge int list count", "06 02000000 0000000000000000"},
      {"bad utf-8 in a string list", "09 01000000 02000000 C328"},
      {"unassigned type", "0D"},
      {"unregistered adapter", "40"},
      {"infinite integer in a list", "06 01000000 000000000000F07F"},
      {"date-time out of range", "12 0000000000C08F43 01"},
      {"wrong field kind", "29 01 00 04 01000000 78"},
      {"an integer where a double goes", "24 01 02 01 0000000000000040"},
      {"a text where a date-time goes", "24 01 08 04 01000000 78"},
      {"another record where a file goes", "20 01 01 29 00"},
      {"a list of texts where files go", "20 01 03 0A 01000000 04 01000000 78"},
      {"a field stored twice, the last kind right", "29 02 00 04 01000000 78 00 01 0000000000001C40"},
      {"a field stored twice, the last kind wrong", "29 02 00 01 0000000000001C40 00 04 01000000 78"},
      {"a bad field in a nested record", "20 01 01 24 01 00 04 01000000 78"},
      {"unknown field index", "29 01 07 04 01000000 78"},
      {"record cut short", "29 02 00 01 0000000000001C40"},
  };
  for (const auto& [name, bytes] : badBytes) cases.emplace_back(name, hex(bytes));
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Two readers, because each one moves its own position through the same bytes.
    BinaryReader reading(bytes, &registry);
    BinaryReader checking(bytes, &registry);
    // Both sides give "(no error)" for a good value, so this one comparison serves the good and
    // the bad cases.
    EXPECT_EQ(test::messageOf([&] { reading.read(); }), test::messageOf([&] { checking.checkValue(); }));
    // Holds after an error as well: both must stop at the same byte.
    EXPECT_EQ(checking.position(), reading.position());
  }
}

TEST(ValueCodec, WritesThatCannotBeReadBackAreRefused) {
  struct Unregistered : Record {};
  struct Case {
    const char* name;
    Value value;
    std::string message;
  };
  // The record's message contains its full C++ name, including this test's name, so renaming the
  // test changes the expected text. The 256 digits are one more than a one-byte length can
  // express.
  const Case cases[] = {
      {"record without adapter", Value(std::make_shared<Unregistered>()),
       "Cannot write, unknown type: "
       "vorn::(anonymous namespace)::ValueCodec_WritesThatCannotBeReadBackAreRefused_Test::TestBody()"
       "::Unregistered. Did you forget to register an adapter?"},
      {"invalid utf-8", Value(std::string("a\xFF")), "Cannot write a string that is not valid UTF-8."},
      {"invalid utf-8 in list", Value(StringList{"ok", "\xC0\x80"}),
       "Cannot write a string that is not valid UTF-8."},
      {"big integer too long", Value(*BigInt::parse(std::string(256, '9'))),
       "Cannot write a big integer of more than 255 characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new writer for each case, so that the size check below sees only what this frame left.
    BinaryWriter writer;
    EXPECT_EQ(test::messageOf([&] { writer.writeFrame(*Frame::put(1, c.value)); }), c.message);
    EXPECT_EQ(writer.size(), 0u);  // a failed frame leaves nothing behind
  }
}

// A record that can point to itself, which is the shortest way to build a cycle.
struct Node : Record {
  std::shared_ptr<Node> next;
};

TEST(ValueCodec, CyclesAndDeepNestingAreRefusedInsteadOfOverflowingTheStack) {
  TypeRegistry registry;
  registry.registerAdapter(
      std::make_shared<RecordAdapter<Node>>(0, std::vector{recordField(0, &Node::next)}));
  auto node = std::make_shared<Node>();
  node->next = node;
  Value nested = Value(List{});
  // Wraps the empty list 150 times. There is no cycle here, so plain depth has to be refused too.
  for (int i = 0; i < 150; ++i) nested = Value(List{nested});
  for (const Value& value : {Value(node), nested}) {
    BinaryWriter writer(&registry);
    EXPECT_EQ(test::messageOf([&] { writer.writeFrame(*Frame::put(0, value)); }),
              "Value is nested too deeply.");
  }
  // Breaks the cycle; otherwise the node would hold its own last reference and never be freed.
  node->next = nullptr;
}

// bytesOrError holds hex bytes for a key that can be written and the error message for one that is
// refused.
struct KeyCase {
  const char* name;
  Key key;
  std::string bytesOrError;
};

TEST(KeyCodec, KeysAreEncodedOrRefused) {
  // The unsigned maximum is reported as 9223372036854775807, the largest int64, so a Key clamps
  // such a number instead of letting it wrap to -1.
  const KeyCase cases[] = {
      {"zero", Key(0), "00 00000000"},
      {"largest", Key(4294967295u), "00 FFFFFFFF"},
      {"string", Key("ab"), "01 02 6162"},
      {"empty string", Key(""), "01 00"},
      {"negative", Key(-1), "Integer keys must be between 0 and 4294967295, got -1."},
      {"too large", Key(std::int64_t{1} << 32),
       "Integer keys must be between 0 and 4294967295, got 4294967296."},
      {"too large unsigned", Key(std::numeric_limits<std::uint64_t>::max()),
       "Integer keys must be between 0 and 4294967295, got 9223372036854775807."},
      {"too long", Key(std::string(256, 'x')),
       "String keys must not be longer than 255 UTF-8 bytes, got 256."},
      {"not utf-8", Key(std::string("\xFF")), "String keys must be valid UTF-8."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BinaryWriter writer;
    // No flag says which outcome is expected: an accepted key is compared as bytes and a refused
    // one as a message, so the wrong outcome fails the comparison.
    try {
      writer.writeKey(c.key);
      EXPECT_EQ(Bytes(writer.toBytes().begin(), writer.toBytes().end()), hex(c.bytesOrError));
      BinaryReader reader(writer.toBytes());
      EXPECT_EQ(reader.readKey(), c.key);
    } catch (const VornError& e) {
      EXPECT_EQ(e.message(), c.bytesOrError);
    }
  }
  // The longest string key allowed; the table has the refused length, 256.
  EXPECT_EQ(Key(std::string(255, 'x')).isValid(), true);
  // Key types are 00 for integers and 01 for strings, so 02 must be refused before anything is
  // read as a key.
  Bytes badKey = hex("02 00");
  BinaryReader bad(badKey);
  EXPECT_EQ(test::messageOf([&] { bad.readKey(); }), "Unsupported key type. Frame might be corrupted.");
}

}  // namespace
}  // namespace vorn
