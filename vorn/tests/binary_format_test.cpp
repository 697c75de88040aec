#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "binary/binary_reader.h"
#include "binary/binary_writer.h"
#include "crypto/crc32.h"
#include "test_records.h"
#include "util/vorn_error.h"

namespace vorn {
namespace {

using test::makeTestRegistry;

Bytes hex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

Bytes encodeFrame(const Frame& frame, const TypeRegistry* registry = nullptr) {
  BinaryWriter writer(registry);
  writer.writeFrame(frame);
  auto bytes = writer.toBytes();
  return Bytes(bytes.begin(), bytes.end());
}

Bytes encodeValue(const Value& value, const TypeRegistry* registry = nullptr) {
  BinaryWriter writer(registry);
  writer.write(value);
  auto bytes = writer.toBytes();
  return Bytes(bytes.begin(), bytes.end());
}

Value decodeValue(const Bytes& bytes, const TypeRegistry* registry = nullptr) {
  BinaryReader reader(bytes, registry);
  return reader.read();
}

TEST(BinaryFormat, WorkedFrameExamples) {
  EXPECT_EQ(encodeFrame(*Frame::put(0, true)), hex("0F000000 0000000000 0301 7F2655A4"));
  EXPECT_EQ(encodeFrame(*Frame::deletion("ab")), hex("0C000000 01026162 BF23EF56"));
  EXPECT_EQ(encodeValue(7), hex("01 0000000000001C40"));
}

TEST(BinaryFormat, WorkedRecordExample) {
  auto registry = makeTestRegistry();
  auto tracker = std::make_shared<test::IdTracker>();
  tracker->userId = 17;
  tracker->name = "class";
  tracker->id = 3;
  Bytes expected = hex(
      "29 03 00 01 00 00 00 00 00 00 31 40 01 04 05 00 00 00 63 6C 61 73 73 02 01 00 00 00 00 00 00 "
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
  EXPECT_EQ(Crc32::compute(bytes), 0xCBF43926u);
  EXPECT_EQ(Crc32::compute({}), 0u);
  // Longer than one eight-byte round, at an odd offset.
  Bytes big(1000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + 7);
  std::uint32_t slow = 0xFFFFFFFFu;
  for (std::size_t i = 3; i < big.size(); ++i) {
    slow ^= big[i];
    for (int k = 0; k < 8; ++k) slow = (slow & 1) ? 0xEDB88320u ^ (slow >> 1) : slow >> 1;
  }
  EXPECT_EQ(Crc32::compute(big, 3, big.size() - 3), ~slow);
}

}  // namespace
}  // namespace vorn
