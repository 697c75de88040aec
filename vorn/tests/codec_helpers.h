#pragma once

// Byte helpers shared by the box store's codec tests.

#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/vorn_error.h>

#include <cctype>
#include <functional>
#include <string>

namespace vorn::test {

// "0F 00 ..." (spaces and separators ignored) to bytes.
inline Bytes hex(const std::string& text) {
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

inline Bytes encodeFrame(const Frame& frame, const TypeRegistry* registry = nullptr) {
  BinaryWriter writer(registry);
  writer.writeFrame(frame);
  auto bytes = writer.toBytes();
  return Bytes(bytes.begin(), bytes.end());
}

inline Bytes encodeValue(const Value& value, const TypeRegistry* registry = nullptr) {
  BinaryWriter writer(registry);
  writer.write(value);
  auto bytes = writer.toBytes();
  return Bytes(bytes.begin(), bytes.end());
}

inline Value decodeValue(const Bytes& bytes, const TypeRegistry* registry = nullptr) {
  BinaryReader reader(bytes, registry);
  return reader.read();
}

// The VornError message an action throws, or "(no error)".
inline std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const VornError& e) {
    return e.message();
  }
  return "(no error)";
}

}  // namespace vorn::test
