#pragma once

#include <string_view>

namespace vorn::utf8 {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValid(std::string_view text) noexcept;

// Orders two valid UTF-8 texts as their UTF-16 code units would order
// (characters above U+FFFF sort before U+E000..U+FFFF). Returns <0, 0 or >0.
int compareAsUtf16(std::string_view a, std::string_view b) noexcept;

}  // namespace vorn::utf8
