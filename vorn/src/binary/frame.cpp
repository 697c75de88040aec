/*
 * Describes a frame as text; an unset length shows as null, and a deleted frame omits value and
 * offset.
 */
#include <vorn/frame.h>

namespace vorn {

std::string Frame::toString() const {
  std::string len = length ? std::to_string(*length) : "null";
  if (deleted) return "Frame.deleted(key: " + key.toString() + ", length: " + len + ")";
  // The qualifier is needed because this member hides the free toString().
  return "Frame(key: " + key.toString() + ", value: " + vorn::toString(value) + ", length: " + len +
         ", offset: " + std::to_string(offset) + ")";
}

}  // namespace vorn
