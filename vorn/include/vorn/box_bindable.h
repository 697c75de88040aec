#pragma once

#include <vorn/key.h>
#include <vorn/value.h>

#include <optional>

namespace vorn {

class BoxBase;

// What the keystore needs of a persisted object: a record that remembers its
// box and key. The keystore finds it with dynamic_cast; being a record
// itself, it costs its objects no second table pointer.
class BoxBindable : public Record {
 public:
  // The box the object is stored in, or null.
  virtual BoxBase* boundBox() const = 0;
  virtual std::optional<Key> boundKey() const = 0;
  // Called by the keystore after its checks, just before the frame enters the index.
  virtual void bindToBox(BoxBase* box, const Key& key) = 0;
  // The frame holding the object was replaced by another value or deleted,
  // or its write failed and took it out of the box again.
  virtual void dispose() = 0;
};

}  // namespace vorn
