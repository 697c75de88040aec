/*
 * Holds AppEnv's map as a function-local static, created on first use.
 */
#include "core/platform/scope/app_env.h"

namespace ovk {

std::unordered_map<std::type_index, std::shared_ptr<void>>& AppEnv::entries() {
  static std::unordered_map<std::type_index, std::shared_ptr<void>> map;
  return map;
}

}  // namespace ovk
