#include "object/vorn_list.h"

#include <vorn/box_base.h>
#include <vorn/vorn_error.h>
#include <vorn/vorn_object.h>

namespace vorn {

namespace {
constexpr const char* kNotInBox = "This object is currently not in a box.";
}

VornObject::~VornObject() = default;

BoxBase* VornObject::box() const { return _boxAlive.expired() ? nullptr : _box; }

Future<void> VornObject::save() {
  BoxBase* current = box();
  if (!current || !_key) return Future<void>::failed(std::make_exception_ptr(VornError(kNotInBox)));
  return current->put(*_key, Value(shared_from_this()));
}

void VornObject::bindToBox(BoxBase* box, const Key& key) {
  _box = box;
  _boxAlive = box ? box->weak_from_this() : std::weak_ptr<BoxBase>();
  _key = key;
}

void VornObject::dispose() {
  for (const auto& [list, count] : _lists) {
    if (list->isResolved()) const_cast<VornListImpl*>(list)->invalidate();
  }
  _lists.clear();
  _box = nullptr;
  _boxAlive.reset();
  _key.reset();
}

void VornObject::linkVornList(VornListImpl* list) {
  if (!box()) throw VornError(kNotInBox);
  ++_lists[list];
}

void VornObject::unlinkVornList(VornListImpl* list) {
  auto it = _lists.find(list);
  if (it == _lists.end()) return;
  if (--it->second <= 0) _lists.erase(it);
}

bool VornObject::isInVornList(const VornListImpl* list) const { return _lists.count(list) != 0; }

}  // namespace vorn
