#pragma once

#include <chrono>

namespace ovk::admin {

// How long the people pages show a message: long enough to read a row's
// errors.
inline constexpr auto kPeopleSnackDuration = std::chrono::seconds(20);

}  // namespace ovk::admin
