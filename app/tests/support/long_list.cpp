/*
 * Drives the grid's own scroll bar to the top and then to the end, polls until the item there has
 * a widget, and bounds the number of made widgets at both places.
 */
#include "support/long_list.h"

#include "support/test_env.h"
#include "ui/shared/components/lazy_grid.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace ovk::test {

bool showsOnlyRowsNearTheView(LazyGrid& list, std::size_t count) {
  bool ok = true;
  const auto check = [&](bool holds, const char* what) {
    if (!holds) ADD_FAILURE() << what;
    // A failed check does not stop the later ones; `ok` stays false once one has failed.
    ok = ok && holds;
  };
  check(list.count() == count, "the list holds every item");
  QScrollBar* bar = list.verticalScrollBar();
  check(spinUntil([&] {
          bar->setValue(0);
          return list.isVisible() && list.madeItems().count(0) > 0;
        }),
        "the first item is made at the top");
  check(list.madeItems().size() <= kMostMadeItems, "only the items near the view are made at the top");
  // The rows' heights settle as they are made: to the end until it stays there.
  check(spinUntil([&] {
          bar->setValue(bar->maximum());
          // Rows made by the scroll can raise maximum(), so the value is compared with it after
          // events have run; a grown range sends the next pass further down.
          QCoreApplication::processEvents();
          return list.madeItems().count(count - 1) > 0 && bar->value() == bar->maximum();
        }),
        "the last item is made at the end");
  check(list.madeItems().size() <= kMostMadeItems, "only the items near the view are made at the end");
  return ok;
}

}  // namespace ovk::test
