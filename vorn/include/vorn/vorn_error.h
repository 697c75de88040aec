#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

// The box store's one error type: misuse and damage are both reported with it.
// what() is "VornError: " followed by the message; message() is the bare text.
class VornError : public std::runtime_error {
 public:
  explicit VornError(std::string message)
      : std::runtime_error("VornError: " + message), _message(std::move(message)) {}

  const std::string& message() const noexcept { return _message; }

 private:
  std::string _message;
};

// Fixed texts shared by more than one place.
namespace errors {
inline constexpr const char* kNotEnoughBytes = "Not enough bytes available.";
inline constexpr const char* kUnsupportedKeyType = "Unsupported key type. Frame might be corrupted.";
inline constexpr const char* kMalformedUtf8 = "Malformed UTF-8 text.";
inline constexpr const char* kNestingTooDeep = "Value is nested too deeply.";
}  // namespace errors

}  // namespace vorn
