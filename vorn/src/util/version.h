#pragma once

namespace vorn {

inline constexpr const char* kVersion = "0.1.0";

}  // namespace vorn
