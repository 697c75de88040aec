#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <vorn/key.h>
#include <vorn/value.h>

namespace vorn {

// One log record of a box file: a key with its new value, or its deletion.
struct Frame {
  Key key;
  Value value;                         // null in a deletion frame
  bool deleted = false;
  std::optional<std::uint32_t> length;  // encoded size, set when encoded or read
  std::int64_t offset = -1;             // file offset, -1 until written or read

  // Frames are shared between a batch, the keystore and the backend, so the
  // backend's length and offset reach the index.
  static std::shared_ptr<Frame> put(Key key, Value value) {
    return std::make_shared<Frame>(Frame{std::move(key), std::move(value), false, {}, -1});
  }
  static std::shared_ptr<Frame> deletion(Key key) {
    return std::make_shared<Frame>(Frame{std::move(key), Value(), true, {}, -1});
  }

  // Equal when key, value, length and the deleted flag are equal (offset ignored).
  friend bool operator==(const Frame& a, const Frame& b) {
    return a.key == b.key && a.value == b.value && a.length == b.length && a.deleted == b.deleted;
  }

  std::string toString() const;
};

using FramePtr = std::shared_ptr<Frame>;

}  // namespace vorn
