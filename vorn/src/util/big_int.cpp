/*
 * Holds whole numbers as decimal text and parses input into one normal form, so that "+007" gives
 * "7", "-007" gives "-7" and "-0" gives zero.
 */
#include <vorn/big_int.h>

namespace vorn {

BigInt::BigInt(std::int64_t value) : _decimal(std::to_string(value)) {}

std::optional<BigInt> BigInt::parse(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A lone sign ends here too, as it has just been removed.
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto firstNonZero = text.find_first_not_of('0');
  BigInt result;
  if (firstNonZero == std::string_view::npos) return result;  // zero, sign dropped
  result._decimal = negative ? "-" : "";
  result._decimal.append(text.substr(firstNonZero));
  return result;
}

}  // namespace vorn
