#pragma once

#include <cstdint>

namespace vorn {

// The type byte that leads every typed value in a file.
enum class TypeByte : std::uint8_t {
  Null = 0,
  Int = 1,
  Double = 2,
  Bool = 3,
  String = 4,
  ByteList = 5,
  IntList = 6,
  DoubleList = 7,
  BoolList = 8,
  StringList = 9,
  List = 10,
  Map = 11,
  VornList = 12,
  DateTimeWithoutTZ = 16,
  BigInt = 17,
  DateTime = 18,
};

// Application adapters store their typeId shifted by this much.
inline constexpr int kFirstAdapterTypeByte = 32;
inline constexpr int kMaxAdapterTypeId = 255 - kFirstAdapterTypeByte;  // 223

// Deepest nesting of lists, maps and records that is written or read; keeps a
// crafted file (or a cyclic record graph) from exhausting the stack.
inline constexpr int kMaxNestingDepth = 100;

}  // namespace vorn
