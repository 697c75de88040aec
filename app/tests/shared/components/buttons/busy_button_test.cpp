#include "ui/shared/components/buttons/busy_button.h"

#include <QImage>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// The fill where no label or ring is drawn.
QRgb fillAt(BusyButton& button) { return button.grab().toImage().pixel(6, button.height() / 2); }

// A look with a disabled fill greys the button out while disabled, but not
// while it is loading (the ring says why it waits); without one the button
// keeps its fill whatever its state.
TEST(BusyButtonTest, DisabledFillShowsOnlyWhenTheLookHasOneAndNotWhileLoading) {
  struct Row {
    const char* name;
    bool greys;
    bool enabled;
    bool loading;
    QRgb expected;
  };
  const QRgb fill = qRgb(20, 40, 120);
  const QRgb grey = qRgb(200, 200, 200);
  const Row rows[] = {
      {"greying look, enabled", true, true, false, fill},
      {"greying look, disabled", true, false, false, grey},
      {"greying look, disabled while loading", true, false, true, fill},
      {"plain look, disabled", false, false, false, fill},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BusyButton::Look look{QStringLiteral("Go"), 15, QColor(fill), Qt::white, Qt::transparent, 0, 40};
    if (row.greys) look.disabledFill = QColor(grey);
    BusyButton button(std::move(look));
    button.resize(120, 40);
    button.setEnabled(row.enabled);
    button.setLoading(row.loading);
    EXPECT_EQ(fillAt(button), row.expected);
  }
}

}  // namespace
}  // namespace ovk
