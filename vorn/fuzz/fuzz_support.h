#pragma once

// Shared pieces of the box store's fuzz targets.

#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/record_adapter.h>
#include <vorn/type_registry.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::fuzz {

struct Plain : Record {
  Value anything;
  std::optional<std::int64_t> number;
  std::optional<std::string> text;
  std::optional<DateTime> when;
};

struct Nested : Record {
  std::shared_ptr<Plain> plain;
  std::optional<std::vector<std::shared_ptr<Plain>>> plains;
  std::shared_ptr<Nested> next;
};

// Typed fields so that kind errors are reached as well as pass-through ones.
inline void registerAdapters(TypeRegistry& r) {
  r.registerAdapter(std::make_shared<RecordAdapter<Plain>>(
      0, std::vector{recordField(0, &Plain::anything), recordField(1, &Plain::number),
                     recordField(2, &Plain::text), recordField(3, &Plain::when)}));
  r.registerAdapter(std::make_shared<RecordAdapter<Nested>>(
      1, std::vector{recordField(0, &Nested::plain), recordField(1, &Nested::plains),
                     recordField(2, &Nested::next)}));
}

inline const TypeRegistry& registry() {
  static const TypeRegistry instance = [] {
    TypeRegistry r;
    registerAdapters(r);
    return r;
  }();
  return instance;
}

inline std::vector<std::uint8_t> encode(const Value& value) {
  BinaryWriter writer(&registry());
  writer.write(value);
  auto bytes = writer.toBytes();
  return {bytes.begin(), bytes.end()};
}

// A decoded value, encoded, must decode to a value with the same encoding.
inline void checkRoundTrip(const Value& value) {
  std::vector<std::uint8_t> first = encode(value);
  BinaryReader reader(first, &registry());
  Value again = reader.read();
  if (reader.availableBytes() != 0 || encode(again) != first) {
    std::fprintf(stderr, "round trip changed the value\n");
    std::abort();
  }
}

}  // namespace vorn::fuzz
