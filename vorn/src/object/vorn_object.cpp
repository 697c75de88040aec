/*
 * Ties a persisted object to its box and key, and counts the lists that hold it. bindToBox sets
 * the pair without which save fails, while linkVornList and unlinkVornList keep the counts.
 * dispose marks the resolved lists as invalidated before it drops the counts, the box and the key.
 */
#include "object/vorn_list.h"

#include <vorn/box_base.h>
#include <vorn/vorn_error.h>
#include <vorn/vorn_object.h>

namespace vorn {

namespace {
constexpr const char* kNotInBox = "This object is currently not in a box.";
}

VornObject::~VornObject() = default;

Future<void> VornObject::save() {
  BoxBase* current = box();
  if (!current || !_key) return Future<void>::failed(std::make_exception_ptr(VornError(kNotInBox)));
  return current->putAgain(_key.view().toKey(), *this);
}

void VornObject::bindToBox(BoxBase* box, const Key& key) {
  if (box != _box.get()) _box = box ? box->link() : BoxLink();
  _key.assign(key);
}

void VornObject::dispose() {
  if (_lists) {
    // An unresolved list holds no object pointers yet, so it has nothing to drop.
    for (const auto& [list, count] : *_lists) {
      if (list->isResolved()) const_cast<VornListImpl*>(list)->invalidate();
    }
    _lists.reset();
  }
  _box = BoxLink();
  _key.reset();
}

void VornObject::linkVornList(VornListImpl* list) {
  if (!box()) throw VornError(kNotInBox);
  if (!_lists) _lists = std::make_unique<std::unordered_map<const VornListImpl*, int>>();
  // Counted per list, since one list can hold the object twice: after two links the first unlink
  // leaves 1 and the second erases the entry.
  ++(*_lists)[list];
}

void VornObject::unlinkVornList(VornListImpl* list) {
  if (!_lists) return;
  auto it = _lists->find(list);
  if (it == _lists->end()) return;
  if (--it->second <= 0) _lists->erase(it);
}

bool VornObject::isInVornList(const VornListImpl* list) const { return _lists && _lists->count(list) != 0; }

}  // namespace vorn
