/*
 * Holds a list of objects of one box, resolved from their keys on first use. delegate() looks up
 * the keys, links each object found to the list and keeps the result; the changing methods call it
 * first because they then work on _delegate directly. When _invalidated is set, the next
 * delegate() drops the objects no longer linked.
 */
#include "object/vorn_list.h"

#include <vorn/vorn_error.h>
#include <vorn/vorn_impl.h>

#include <algorithm>

namespace vorn {

VornListImpl::VornListImpl(std::string boxName, std::vector<Key> keys, VornImpl* store)
    : _boxName(std::move(boxName)), _keys(std::move(keys)), _store(store) {}

VornListImpl::~VornListImpl() {
  if (!_delegate) return;
  // Takes back one link per entry, as one was made for each entry when it came in.
  for (const auto& object : *_delegate) object->unlinkVornList(this);
}

BoxBase& VornListImpl::box() const {
  // The weak pointer does not keep a box alive; once it has expired, the box is looked up again by
  // name.
  if (auto known = _box.lock()) return *known;
  auto found = _store ? _store->getBoxWithoutCheckInternal(_boxName) : nullptr;
  if (!found) throw VornError("To use this list, you have to open the box \"" + _boxName + "\" first.");
  _box = found;
  return *found;
}

const std::vector<VornObjectPtr>& VornListImpl::delegate() const {
  auto* self = const_cast<VornListImpl*>(this);
  if (_invalidated && _delegate) {
    std::erase_if(*_delegate, [self](const VornObjectPtr& o) { return !o->isInVornList(self); });
    _invalidated = false;
  } else if (!_delegate) {
    BoxBase& source = box();
    std::vector<VornObjectPtr> objects;
    for (const auto& key : _keys) {
      auto object = source.get(key).asRecord<VornObject>();
      // A key without an object in the box is skipped, so the list can be shorter than _keys.
      if (!object) continue;
      object->linkVornList(self);
      objects.push_back(std::move(object));
    }
    _delegate = std::move(objects);
  }
  return *_delegate;
}

std::vector<Key> VornListImpl::keysToWrite() const {
  std::vector<Key> keys;
  for (const auto& object : delegate()) {
    // Objects that have no key are left out.
    if (auto key = object->key()) keys.push_back(*key);
  }
  return keys;
}

bool VornListImpl::contains(const VornObjectPtr& object) const {
  const auto& objects = delegate();
  // Compares pointers, so another object with equal contents is not found.
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

void VornListImpl::checkAndLink(const VornObjectPtr& object) {
  if (!object || object->box() != &box()) {
    throw VornError("VornObjects needs to be in the box \"" + _boxName + "\".");
  }
  object->linkVornList(this);
}

void VornListImpl::add(const VornObjectPtr& object) {
  delegate();
  checkAndLink(object);
  _delegate->push_back(object);
}

void VornListImpl::addAll(const std::vector<VornObjectPtr>& objects) {
  delegate();
  for (const auto& object : objects) checkAndLink(object);
  _delegate->insert(_delegate->end(), objects.begin(), objects.end());
}

void VornListImpl::set(std::size_t index, const VornObjectPtr& object) {
  delegate();
  if (index >= _delegate->size()) throw std::out_of_range("VornList index out of range");
  // Checked before the entry changes, so a refused object leaves the old one in place and linked.
  checkAndLink(object);
  auto old = std::exchange((*_delegate)[index], object);
  old->unlinkVornList(this);
}

void VornListImpl::setLength(std::size_t length) {
  delegate();
  if (length < _delegate->size()) {
    // Unlinks while the pointers are still there: length 2 on five entries unlinks indexes 2, 3
    // and 4.
    for (std::size_t i = length; i < _delegate->size(); ++i) (*_delegate)[i]->unlinkVornList(this);
    _delegate->resize(length);
  } else if (length > _delegate->size()) {
    throw std::invalid_argument("A VornList cannot grow by setting its length; add objects instead.");
  }
}

}  // namespace vorn
