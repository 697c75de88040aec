/*
 * Shows one page of people as a table and turns clicks in its cells into row signals. The model
 * reads texts and states straight from PeoplePages each time the view asks, but it keeps its own
 * row count, which moves only when the pages signal a replacement or a removal. The view paints
 * the last two columns through delegates and passes their clicks on as row numbers; it changes no
 * data itself.
 */
#include "ui/admin/people/people_table.h"

#include "core/admin/flows/people_pages.h"
#include "core/shared/helpers/url_helper.h"
#include "ui/admin/components/cell_button.h"
#include "ui/admin/components/data_table.h"
#include "ui/admin/people/status_switch.h"
#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/shared/components/style/theme.h"

#include <QHeaderView>

#include <algorithm>

namespace ovk::admin {

PeopleTableModel::PeopleTableModel(QStringList headers, PeoplePages* pages, QObject* parent)
    : QAbstractTableModel(parent), _headers(std::move(headers)), _pages(pages) {
  _shownRows = static_cast<int>(pages->rows().size());
  connect(pages, &PeoplePages::rowsReplaced, this, [this] {
    beginResetModel();
    _shownRows = _pages ? static_cast<int>(_pages->rows().size()) : 0;
    endResetModel();
  });
  // The count is kept apart from the pages' list because Qt expects the old number of rows at
  // beginRemoveRows and the new one at endRemoveRows. A row outside the known range is ignored, as
  // announcing it would upset the view's bookkeeping.
  connect(pages, &PeoplePages::rowRemoved, this, [this](int row) {
    if (row < 0 || row >= _shownRows) return;
    beginRemoveRows({}, row, row);
    --_shownRows;
    endRemoveRows();
  });
  // The whole row is announced, first column to last, so that its switch is repainted together
  // with its texts.
  connect(pages, &PeoplePages::rowChanged, this, [this](int row) {
    if (row < 0 || row >= _shownRows) return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
  });
}

int PeopleTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _shownRows; }

int PeopleTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_headers.size());
}

QVariant PeopleTableModel::data(const QModelIndex& index, int role) const {
  // The check uses the pages' present size and not _shownRows: the two can differ until a signal
  // has been handled, and an index past the list's end must give an empty value.
  if (!_pages || !index.isValid() || index.row() >= static_cast<int>(_pages->rows().size())) return {};
  const PeopleRow& row = _pages->rows()[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (column == statusColumn()) {
    if (role == StatusRole) return row.status;
    if (role == StatusEnabledRole) return !row.id.isEmpty() && !_pages->statusBusy(row.id);
    return {};
  }
  if (column == deleteColumn()) {
    if (role == Qt::ToolTipRole) return QStringLiteral("Delete");
    return {};
  }
  // With six headers the status is column 4 and the delete button column 5, so columns 2 and 3
  // show details 0 and 1. A row with fewer details leaves the cell empty.
  const QString text = column == 0   ? row.firstName
                       : column == 1 ? row.lastName
                                     : row.details.value(column - 2);
  if (role == Qt::DisplayRole) return text;
  // A tool tip would read markup in a name: the server's text shows as written.
  if (role == Qt::ToolTipRole && !text.isEmpty()) return plainToolTip(text);
  return {};
}

QVariant PeopleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return _headers.value(section);
}

PeopleTableView::PeopleTableView(PeopleTableModel* model, QWidget* parent)
    : QTableView(parent), _model(model) {
  setModel(model);
  styleDataTable(this, QStringLiteral("people-table"));
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(model->statusColumn(), QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(model->deleteColumn(), QHeaderView::Fixed);
  setColumnWidth(model->statusColumn(), 90);
  setColumnWidth(model->deleteColumn(), 60);
  // The texts' columns as wide as their headings and cells ask.
  fitColumnsToText(this);
  // Scrolled by pixels, so that the last row ends flush with the view.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  pointAtCellButtons(this);
  // minimumSizeHint depends on the number of rows, so the surrounding layout has to ask again
  // whenever rows come or go.
  connect(model, &QAbstractItemModel::modelReset, this, &QWidget::updateGeometry);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &QWidget::updateGeometry);

  auto* status =
      new StatusSwitchDelegate(PeopleTableModel::StatusRole, PeopleTableModel::StatusEnabledRole, this);
  // The view does not take ownership of a column's delegate; its parent, this view, deletes it.
  setItemDelegateForColumn(model->statusColumn(), status);
  connect(status, &CellButtonDelegate::clicked, this,
          [this](const QModelIndex& index) { Q_EMIT statusToggled(index.row()); });
  // A row's delete button: the red delete icon in the middle of its cell.
  auto* remove = new IconCellDelegate(QStringLiteral("delete"), theme::kRed, 22, Qt::AlignCenter, this);
  setItemDelegateForColumn(model->deleteColumn(), remove);
  connect(remove, &CellButtonDelegate::clicked, this,
          [this](const QModelIndex& index) { Q_EMIT deleteClicked(index.row()); });
}

QRect PeopleTableView::switchRect(int row) const {
  return StatusSwitchDelegate::switchRect(visualRect(_model->index(row, _model->statusColumn())));
}

QRect PeopleTableView::deleteRect(int row) const {
  return visualRect(_model->index(row, _model->deleteColumn()));
}

QSize PeopleTableView::minimumSizeHint() const {
  // Three rows ask for 120 pixels under the header; forty rows ask only for a full page, 15 * 40 =
  // 600.
  const int rows = std::min(rowCount(), UrlHelper::kItemsPerPage);
  return {QTableView::minimumSizeHint().width(),
          2 * frameWidth() + horizontalHeader()->sizeHint().height() + rows * kRowHeight};
}

}  // namespace ovk::admin
