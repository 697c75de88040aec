#pragma once

#include <vorn/key.h>
#include <vorn/value.h>
#include <vorn/vorn_object.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

class BoxBase;
class VornImpl;

// The list of persisted objects kept in another box, written as the name of
// that box and the keys of the objects. It resolves against the open box on
// first use; objects that leave their box drop out of it.
class VornListImpl final : public VornListValue {
 public:
  VornListImpl(std::string boxName, std::vector<Key> keys, VornImpl* store);
  ~VornListImpl() override;
  VornListImpl(const VornListImpl&) = delete;
  VornListImpl& operator=(const VornListImpl&) = delete;

  std::string boxName() const override { return _boxName; }
  std::vector<Key> keysToWrite() const override;
  // The keys the list was made or read with.
  const std::vector<Key>& storedKeys() const { return _keys; }

  // The box that holds the objects; VornError when it is not open.
  BoxBase& box() const;
  // The objects, resolved on first use.
  const std::vector<VornObjectPtr>& delegate() const;

  std::size_t size() const { return delegate().size(); }
  bool isEmpty() const { return delegate().empty(); }
  const VornObjectPtr& operator[](std::size_t index) const { return delegate()[index]; }
  const VornObjectPtr& at(std::size_t index) const { return delegate().at(index); }
  bool contains(const VornObjectPtr& object) const;
  auto begin() const { return delegate().begin(); }
  auto end() const { return delegate().end(); }

  void add(const VornObjectPtr& object);
  void addAll(const std::vector<VornObjectPtr>& objects);
  void set(std::size_t index, const VornObjectPtr& object);
  void setLength(std::size_t length);

  bool isResolved() const { return _delegate.has_value(); }
  void invalidate() { _invalidated = true; }

 private:
  void checkAndLink(const VornObjectPtr& object);

  std::string _boxName;
  std::vector<Key> _keys;
  VornImpl* _store;
  mutable std::optional<std::vector<VornObjectPtr>> _delegate;
  mutable std::weak_ptr<BoxBase> _box;
  mutable bool _invalidated = false;
};

}  // namespace vorn
