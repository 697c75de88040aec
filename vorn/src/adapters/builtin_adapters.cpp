/*
 * Encodes and decodes the payloads of three built-in types. Each reader takes the fields in the
 * order its writer put them, so the two must change together. Out-of-range milliseconds and
 * unparsable integer text throw VornError before a value is built from them.
 */
#include "adapters/builtin_adapters.h"

#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/vorn_error.h>

namespace vorn::builtin {

namespace {

// Times 1000 this is 8.64e18, below the int64 limit of about 9.22e18, so readDateTimeWithoutTZ can
// turn checked milliseconds into microseconds without overflow.
constexpr std::int64_t kMaxMilliseconds = 8'640'000'000'000'000;

std::int64_t readMilliseconds(BinaryReader& reader) {
  std::int64_t ms = reader.readInt();
  if (ms < -kMaxMilliseconds || ms > kMaxMilliseconds) {
    throw VornError("Date-time out of range: " + std::to_string(ms) + " milliseconds.");
  }
  return ms;
}

}  // namespace

void writeDateTime(BinaryWriter& writer, const DateTime& value) {
  writer.writeInt(value.millisecondsSinceEpoch());
  writer.writeBool(value.isUtc);
}

DateTime readDateTime(BinaryReader& reader) {
  std::int64_t ms = readMilliseconds(reader);
  bool utc = reader.readByte() != 0;
  return DateTime::fromMillisecondsSinceEpoch(ms, utc);
}

void writeDateTimeWithoutTZ(BinaryWriter& writer, const DateTimeWithoutTZ& value) {
  writer.writeInt(value.millisecondsSinceEpoch());
}

DateTimeWithoutTZ readDateTimeWithoutTZ(BinaryReader& reader) {
  return DateTimeWithoutTZ{readMilliseconds(reader) * 1000};
}

void writeBigInt(BinaryWriter& writer, const BigInt& value) {
  const std::string& text = value.toString();
  // Tested before anything is written: a length of 256 would become 0 in the length byte.
  if (text.size() > 255) {
    throw VornError("Cannot write a big integer of more than 255 characters.");
  }
  writer.writeByte(static_cast<std::uint8_t>(text.size()));
  writer.writeString(text, false);
}

BigInt readBigInt(BinaryReader& reader) {
  std::size_t length = reader.readByte();
  auto parsed = BigInt::parse(reader.readString(length));
  if (!parsed) throw VornError("Invalid big integer text.");
  return *parsed;
}

}  // namespace vorn::builtin
