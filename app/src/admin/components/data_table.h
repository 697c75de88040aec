#pragma once

#include <QStringList>

class QTableView;

namespace ovk::admin {

// The look of the admin pages' read-only tables: bold headers over stretched
// columns, no row numbers, grid, editing or selection, body text in the
// theme's font. Each is a view over a model, so a list costs what shows.
void styleDataTable(QTableView* table, const QString& objectName);

}  // namespace ovk::admin
