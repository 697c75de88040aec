#pragma once

#include <vorn/key.h>
#include <vorn/value.h>

namespace vorn {

// A change of one key: its new value, or its deletion.
struct BoxEvent {
  Key key;
  Value value;  // null for a deletion
  bool deleted = false;

  friend bool operator==(const BoxEvent& a, const BoxEvent& b) {
    return a.key == b.key && a.value == b.value && a.deleted == b.deleted;
  }
};

}  // namespace vorn
