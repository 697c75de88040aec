/*
 * Gives a table the caller owns its shared look; it installs no model and leaves the rows alone.
 */
#include "admin/components/data_table.h"

#include "shared/components/style/theme.h"

#include <QHeaderView>
#include <QTableView>

namespace ovk::admin {

void styleDataTable(QTableView* table, const QString& objectName) {
  table->setObjectName(objectName);
  QFont bold = theme::font(theme::text::kBody);
  bold.setBold(true);
  // The bold set here outlasts the table font set below, because a child widget's own font
  // attributes win over inherited ones.
  table->horizontalHeader()->setFont(bold);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setShowGrid(false);
  table->setFont(theme::font(theme::text::kBody));
}

}  // namespace ovk::admin
