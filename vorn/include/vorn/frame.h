#pragma once

#include <vorn/key.h>
#include <vorn/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn {

// One log record of a box file: a key with its new value, or its deletion.
struct Frame {
  Key key;
  Value value;  // null in a deletion frame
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

  // Compares what the frames record (key, value, encoded length, deletion or
  // not); where a frame sits in its file (its offset) is left out, so two
  // frames that record the same are equal wherever they were read or written.
  friend bool operator==(const Frame& a, const Frame& b) {
    return a.key == b.key && a.value == b.value && a.length == b.length && a.deleted == b.deleted;
  }

  std::string toString() const;
};

using FramePtr = std::shared_ptr<Frame>;

// The frames of one write. A single put, the most common write, keeps its
// frame without a vector, which would be one more allocation for each.
class FrameBatch {
 public:
  FrameBatch() = default;
  explicit FrameBatch(FramePtr frame) : _one(std::move(frame)) {}
  explicit FrameBatch(std::vector<FramePtr> frames) : _many(std::move(frames)) {}

  std::span<const FramePtr> frames() const { return _one ? std::span(&_one, 1) : std::span(_many); }

 private:
  FramePtr _one;
  std::vector<FramePtr> _many;
};

}  // namespace vorn
