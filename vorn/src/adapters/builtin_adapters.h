#pragma once

#include <vorn/big_int.h>
#include <vorn/date_time.h>

namespace vorn {

class BinaryReader;
class BinaryWriter;

// Payload codecs of the three built-in types, stored under fixed type bytes
// (18 date-time with UTC flag, 16 date-time without it, 17 big integer).
namespace builtin {

// Milliseconds (floor of the microseconds) as writeInt, then the UTC flag.
void writeDateTime(BinaryWriter& writer, const DateTime& value);
DateTime readDateTime(BinaryReader& reader);

void writeDateTimeWithoutTZ(BinaryWriter& writer, const DateTimeWithoutTZ& value);
DateTimeWithoutTZ readDateTimeWithoutTZ(BinaryReader& reader);

// One length byte, then the decimal text; more than 255 digits is refused.
void writeBigInt(BinaryWriter& writer, const BigInt& value);
BigInt readBigInt(BinaryReader& reader);

}  // namespace builtin
}  // namespace vorn
