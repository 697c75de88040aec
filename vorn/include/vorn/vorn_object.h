#pragma once

#include <vorn/box_bindable.h>
#include <vorn/future.h>
#include <vorn/key.h>
#include <vorn/value.h>

#include <memory>
#include <optional>
#include <unordered_map>

namespace vorn {

class BoxBase;
class VornListImpl;

// A record that remembers the box and key it is stored under, so that code
// holding it can store it again with save(). Held by shared_ptr like every
// record.
class VornObject : public Record, public BoxBindable, public std::enable_shared_from_this<VornObject> {
 public:
  VornObject() = default;
  // A copy is a new object: it is in no box and no list.
  VornObject(const VornObject&) : VornObject() {}
  VornObject& operator=(const VornObject&) { return *this; }
  ~VornObject() override;

  // The box, or null when the object is in none (or its box is gone).
  BoxBase* box() const;
  std::optional<Key> key() const { return _key; }

  // Stores the object again under its key in its box.
  Future<void> save();

  // BoxBindable
  BoxBase* boundBox() const override { return box(); }
  std::optional<Key> boundKey() const override { return _key; }
  void bindToBox(BoxBase* box, const Key& key) override;
  void dispose() override;

  // Which lists hold the object, and how often.
  void linkVornList(VornListImpl* list);
  void unlinkVornList(VornListImpl* list);
  bool isInVornList(const VornListImpl* list) const;

 private:
  BoxBase* _box = nullptr;
  std::weak_ptr<BoxBase> _boxAlive;
  std::optional<Key> _key;
  std::unordered_map<const VornListImpl*, int> _lists;
};

using VornObjectPtr = std::shared_ptr<VornObject>;

}  // namespace vorn
