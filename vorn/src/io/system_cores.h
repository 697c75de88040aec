#pragma once

namespace vorn::io {

// The cores this process may run on (its affinity where the system tells
// it, else every core of the machine); at least 1.
unsigned usableCores() noexcept;

}  // namespace vorn::io
