#pragma once

// A check of what a shown window draws, for the screen tests: every visible
// control lies inside the window and inside the widgets that clip it, no two
// visible controls side by side overlap, and no text is cut unless its widget
// cuts it by design (the shared ElidedLabel, or a combo box that paints its
// chosen item with an ellipsis and carries the dynamic property
// "elidesText"). A combo box's hint shows whole, on the lines its dynamic
// property "hintLines" says it wraps it onto (one without). A field's text,
// typed or its placeholder, shows whole; only typed text longer than a name
// or an e-mail may be cut, at its end: a field never shows a text scrolled so
// its start is hidden. Controls are buttons, labels, fields, combo boxes and
// icons.
//
// Item views are checked by what they paint: no header section or cell text
// is cut without an ellipsis or runs past its section or cell, and a table
// cuts none with an ellipsis while its columns could all show whole in its
// width (its header and its delegates' size hints say what they need).
//
// `room` is how much wider the window could grow (a dialog over a wider
// window): where it would show a text whole, no text is cut, ellipsis or not.
//
// Widgets that lie over others on purpose (a floating badge, an overlay, a
// busy ring over its button) carry the dynamic property "layoutOverlay" set
// to true; they and their children are left out of the overlap rule.

#include <QList>
#include <QString>

class QWidget;

namespace ovk::test {

struct LayoutProblem {
  QString what;    // "outside the window", "outside <parent>", "overlaps <other>", "text cut", ...
  QString widget;  // class, object name and text of the offender
};

[[nodiscard]] QList<LayoutProblem> checkLayout(QWidget* window, int room = 0);

// One line a problem, for a test's failure message.
[[nodiscard]] QString describe(const QList<LayoutProblem>& problems);

}  // namespace ovk::test
