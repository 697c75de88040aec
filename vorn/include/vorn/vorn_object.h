#pragma once

#include <vorn/box_bindable.h>
#include <vorn/box_link.h>
#include <vorn/future.h>
#include <vorn/key.h>
#include <vorn/stored_key.h>
#include <vorn/value.h>

#include <memory>
#include <optional>
#include <unordered_map>

namespace vorn {

class BoxBase;
class VornListImpl;

// A record that remembers the box and key it is stored under, so that code
// holding it can store it again with save(). Held by shared_ptr like every
// record. A box may hold many of them, so it keeps its state in 40 bytes.
class VornObject : public BoxBindable {
 public:
  VornObject() = default;
  // A copy is a new object: it is in no box and no list.
  VornObject(const VornObject&) : VornObject() {}
  VornObject& operator=(const VornObject&) { return *this; }
  ~VornObject() override;

  // The box, or null when the object is in none (or its box is gone).
  BoxBase* box() const { return _box.get(); }
  std::optional<Key> key() const { return _key.key(); }

  // Stores the object again under its key in its box.
  Future<void> save();

  // BoxBindable
  BoxBase* boundBox() const override { return box(); }
  std::optional<Key> boundKey() const override { return key(); }
  void bindToBox(BoxBase* box, const Key& key) override;
  void dispose() override;

  // Which lists hold the object, and how often.
  void linkVornList(VornListImpl* list);
  void unlinkVornList(VornListImpl* list);
  bool isInVornList(const VornListImpl* list) const;

 private:
  BoxLink _box;
  StoredKey _key;
  // Made by the first list that links the object: few objects are in one.
  std::unique_ptr<std::unordered_map<const VornListImpl*, int>> _lists;
};

using VornObjectPtr = std::shared_ptr<VornObject>;

}  // namespace vorn
