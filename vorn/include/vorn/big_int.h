#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// An integer of any size, kept as its canonical decimal text ("-" for negatives,
// no leading zeros, zero is "0"). The store only moves it in and out of files.
class BigInt {
 public:
  BigInt() = default;
  explicit BigInt(std::int64_t value);

  // Accepts an optional sign and at least one decimal digit; none otherwise.
  static std::optional<BigInt> parse(std::string_view text);

  const std::string& toString() const { return _decimal; }
  bool isNegative() const { return !_decimal.empty() && _decimal[0] == '-'; }

  friend bool operator==(const BigInt&, const BigInt&) = default;

 private:
  std::string _decimal = "0";
};

}  // namespace vorn
