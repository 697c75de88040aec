#pragma once

// Screenshots that assert something: the picture is saved as
// <build>/screenshots/<name>.png for a person to look at, and the window it
// shows must pass the layout check.

#include <QString>

class QPixmap;
class QWidget;

namespace ovk::test {

// Lets layouts settle: they do through posted events, one level a pass (a
// scroll bar that appears narrows its viewport, which lays out the content
// again).
void settleLayouts();

// Saves `picture` into the screenshots folder.
void savePicture(const QPixmap& picture, const QString& name);

// Runs the layout check on `w`'s window (a failure names each offender), then
// saves a picture of `w`.
void shootChecked(QWidget* w, const QString& name);

}  // namespace ovk::test
