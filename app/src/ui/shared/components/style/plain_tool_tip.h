#pragma once

#include <QString>

class QWidget;

namespace ovk {

// Qt draws a tooltip as rich text whenever its text looks like markup, so a
// name from a server or a file could draw large text, links or local images.
// This shows `text` exactly as it reads.
void setPlainToolTip(QWidget* widget, const QString& text);

// The tooltip text that shows `text` as it reads.
[[nodiscard]] QString plainToolTip(const QString& text);

}  // namespace ovk
