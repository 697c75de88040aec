#pragma once

// Checks that a list of many items shows them while making widgets only for
// the rows near its view.

#include <cstddef>

namespace ovk {
class LazyGrid;
}

namespace ovk::test {

// At most this many item widgets are made at any time for a list in a window
// of the tests' sizes.
constexpr std::size_t kMostMadeItems = 200;

// `list` holds `count` items and, shown and scrolled to its top, has made a
// few of them there; scrolled to its end it has made the last one and still
// only a few.
// Non-fatal failures; false when one happened.
bool showsOnlyRowsNearTheView(LazyGrid& list, std::size_t count);

}  // namespace ovk::test
