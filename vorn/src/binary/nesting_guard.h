#pragma once

#include "binary/type_bytes.h"

#include <vorn/vorn_error.h>

namespace vorn {

// Counts one level of value nesting for as long as it lives; throws past
// kMaxNestingDepth.
class NestingGuard {
 public:
  explicit NestingGuard(int& depth) : _depth(depth) {
    if (_depth >= kMaxNestingDepth) throw VornError(errors::kNestingTooDeep);
    ++_depth;
  }
  ~NestingGuard() { --_depth; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int& _depth;
};

}  // namespace vorn
