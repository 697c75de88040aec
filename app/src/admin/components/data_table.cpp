#include "admin/components/data_table.h"

#include "shared/components/style/theme.h"

#include <QHeaderView>
#include <QTableWidget>

namespace ovk::admin {

QTableWidget* dataTable(const QString& objectName, const QStringList& headers, int rows) {
  auto* table = new QTableWidget(rows, static_cast<int>(headers.size()));
  table->setObjectName(objectName);
  table->setHorizontalHeaderLabels(headers);
  QFont bold = theme::font(theme::text::kBody);
  bold.setBold(true);
  table->horizontalHeader()->setFont(bold);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setShowGrid(false);
  table->setFont(theme::font(theme::text::kBody));
  return table;
}

}  // namespace ovk::admin
