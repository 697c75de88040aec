#pragma once

#include "ui/shared/components/lazy_grid.h"

#include <QRgb>
#include <QString>

namespace ovk {

// The details of a download view: its file rows in a list that makes only
// the rows near the view, on a rounded ground (a QFrame named `groundName`)
// that scrolls with them, so a list of any length costs what the screen holds.
LazyGrid* detailsRows(const QString& name, const QString& groundName, QRgb ground, int radius,
                      QWidget* parent);
// As high as its rows at its width, up to `limit`; beyond it the rows scroll.
void fitToRows(LazyGrid* rows, int limit);

}  // namespace ovk
