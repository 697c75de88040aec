/*
 * Passes lines to one replaceable sink, at first standard output; an empty sink drops them.
 */
#include "backend/console.h"

#include <iostream>

namespace vorn::console {

Sink& sink() {
  static Sink current = [](const std::string& line) { std::cout << line << std::endl; };
  return current;
}

void print(const std::string& line) {
  if (auto& s = sink()) s(line);
}

}  // namespace vorn::console
