#pragma once

#include <QStringList>

class QTableView;
class QTableWidget;

namespace ovk::admin {

// The look of the admin pages' read-only tables: bold headers over stretched
// columns, no row numbers, grid, editing or selection, body text in the
// theme's font. A view over a model of its own takes it here too.
void styleDataTable(QTableView* table, const QString& objectName);

// Such a table holding its own items, for short fixed lists.
QTableWidget* dataTable(const QString& objectName, const QStringList& headers, int rows = 0);

}  // namespace ovk::admin
