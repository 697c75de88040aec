#pragma once

#include <QStringList>

class QTableView;

namespace ovk::admin {

// The look of the admin pages' read-only tables: bold headers over stretched
// columns, no row numbers, grid, editing or selection, body text in the
// theme's font; a header too narrow for its text ends it in an ellipsis.
// Each is a view over a model, so a list costs what shows.
void styleDataTable(QTableView* table, const QString& objectName);

// Gives the table's columns that are not fixed the widths their header and
// the rows in view ask for (as the header and the cells' delegates measure
// them), what is left shared in proportion; where the view is narrower than
// that, the columns that ask least keep their widths and the others share
// the rest, cutting their texts with an ellipsis. Measured again whenever
// the rows, the rows in view or the view's width change.
void fitColumnsToText(QTableView* table);

}  // namespace ovk::admin
