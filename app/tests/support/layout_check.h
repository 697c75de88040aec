#pragma once

// A check of what a shown window draws, for the screen tests: every visible
// control lies inside the window and inside the widgets that clip it, no two
// visible controls side by side overlap, and no text is cut unless its widget
// cuts it by design (the shared ElidedLabel, or a combo box that paints its
// text with an ellipsis and carries the dynamic property "elidesText"). A
// field's text, typed or its placeholder, shows whole; only typed text longer
// than a name or an e-mail may scroll, as a one-line field does by design.
// Controls are buttons, labels, fields, combo boxes and icons.
//
// Widgets that lie over others on purpose (a floating badge, an overlay, a
// busy ring over its button) carry the dynamic property "layoutOverlay" set
// to true; they and their children are left out of the overlap rule.

#include <QList>
#include <QString>

class QWidget;

namespace ovk::test {

struct LayoutProblem {
  QString what;    // "outside the window", "outside <parent>", "overlaps <other>", "text cut"
  QString widget;  // class, object name and text of the offender
};

[[nodiscard]] QList<LayoutProblem> checkLayout(QWidget* window);

// One line a problem, for a test's failure message.
[[nodiscard]] QString describe(const QList<LayoutProblem>& problems);

}  // namespace ovk::test
