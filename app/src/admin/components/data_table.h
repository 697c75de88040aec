#pragma once

#include <QStringList>

class QTableWidget;

namespace ovk::admin {

// The admin pages' read-only table: bold headers over stretched columns, no
// row numbers, grid, editing or selection, body text in the theme's font.
QTableWidget* dataTable(const QString& objectName, const QStringList& headers, int rows = 0);

}  // namespace ovk::admin
