#pragma once

#include <functional>
#include <string>

namespace vorn::console {

// The store's console lines ("Recovering corrupted box." and the like). The
// sink is replaceable so tests and the app can collect them.
using Sink = std::function<void(const std::string&)>;
Sink& sink();
void print(const std::string& line);

}  // namespace vorn::console
