/*
 * Makes a table of transactions in which the item of an active row works as a link. The model
 * builds cells on request from BillingPages and the current subscription, the delegate reads
 * ActiveRole to decide how an item is painted and where it can be clicked, and the view passes a
 * click on as a row number. After the pages change, refresh() must be called, as the view learns
 * of a new row count only there.
 */
#include "ui/admin/billing/list/billing_table.h"

#include "core/shared/i10n/app_locales.h"
#include "ui/admin/components/cell_button.h"
#include "ui/admin/components/data_table.h"
#include "ui/shared/components/style/theme.h"

#include <QPainter>

namespace ovk::admin {

namespace {

// An active row's item: green text on no background, the whole cell taking
// the click and tinted while it is pressed.
class BillingLinkDelegate final : public CellButtonDelegate {
  Q_OBJECT

 public:
  using CellButtonDelegate::CellButtonDelegate;

  // The empty rectangle makes the base class turn down presses and the space key on an inactive
  // row, and keeps the hand pointer away.
  QRect buttonRect(const QRect& cell, const QModelIndex& index) const override {
    return index.data(BillingTableModel::ActiveRole).toBool() ? cell : QRect();
  }

  // The link's label with a text button's padding around it.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base hint still gives the height; only the width is replaced for a link. If the padding
    // were 12, a label 80 wide would ask for 80 + 2 * 12 = 104.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!index.data(BillingTableModel::ActiveRole).toBool()) return size;
    QStyleOptionViewItem item = option;
    // Fills the copy with this index's text and font, which the option passed in need not hold
    // yet.
    initStyleOption(&item, index);
    size.setWidth(QFontMetrics(item.font).horizontalAdvance(item.text) + 2 * theme::kTextButtonPaddingX);
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!index.data(BillingTableModel::ActiveRole).toBool()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // Draws the cell without its text, or the label would appear twice, once in the normal colour
    // and once in green.
    paintCell(painter, option, index);
    // The view uses one painter for its cells, so the pen, brush and font set here must be undone.
    painter->save();
    if (pressed(index)) {
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(Qt::NoPen);
      painter->setBrush(theme::color(theme::withAlpha(theme::kGreen, 30)));
      painter->drawRoundedRect(option.rect, 4, 4);
    }
    painter->setFont(option.font);
    painter->setPen(theme::color(theme::kGreen));
    // Inside a text button's padding, centred, cut with an ellipsis where
    // the table is too narrow for it.
    const QRect label = option.rect.adjusted(theme::kTextButtonPaddingX, theme::kTextButtonPaddingY,
                                             -theme::kTextButtonPaddingX, -theme::kTextButtonPaddingY);
    painter->drawText(
        label, Qt::AlignCenter,
        QFontMetrics(option.font).elidedText(index.data().toString(), Qt::ElideRight, label.width()));
    painter->restore();
  }
};

}  // namespace

BillingTableModel::BillingTableModel(BillingPages* pages, QObject* parent)
    : QAbstractTableModel(parent), _headers(AppLocales::billingHeaders()), _pages(pages) {}

// The count changes between the begin and end calls, so the view never meets a new row count
// without a reset.
void BillingTableModel::refresh(std::optional<Subscription> current) {
  beginResetModel();
  _current = std::move(current);
  _shownRows = _pages ? static_cast<int>(_pages->transactions().size()) : 0;
  endResetModel();
}

// A table has no child rows, so a valid parent gets 0.
int BillingTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _shownRows; }

int BillingTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_headers.size());
}

QVariant BillingTableModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the live transactions, not _shownRows, as the pages can change
  // before refresh() runs. If the view knows 15 rows and the pages now hold 4, row 9 gives an
  // empty value instead of a read past the end.
  if (!_pages || !index.isValid() || index.row() >= static_cast<int>(_pages->transactions().size()))
    return {};
  if (role != Qt::DisplayRole && role != ActiveRole) return {};
  const BillingRow row = billingRow(_pages->transactions()[static_cast<std::size_t>(index.row())],
                                    _current ? &*_current : nullptr);
  // Tied to the item column: in an active row, column 1 answers true and column 2 false.
  if (role == ActiveRole) return index.column() == kItemColumn && row.active;
  switch (index.column()) {
    case 0:
      return row.code;
    case kItemColumn:
      return row.itemName;
    case 2:
      return row.amount;
    case 3:
      return row.dateCreated;
    default:
      return {};
  }
}

QVariant BillingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // value() gives an empty string for a section past the last header.
  return _headers.value(section);
}

BillingTableView::BillingTableView(BillingTableModel* model, QWidget* parent)
    : QTableView(parent), _model(model) {
  setModel(model);
  styleDataTable(this, QStringLiteral("billing-table"));
  pointAtCellButtons(this);
  auto* link = new BillingLinkDelegate(this);
  setItemDelegateForColumn(BillingTableModel::kItemColumn, link);
  // A date and time, or a long plan name, keep their AM/PM and last letters.
  fitColumnsToText(this);
  connect(link, &CellButtonDelegate::clicked, this,
          [this](const QModelIndex& index) { Q_EMIT linkClicked(index.row()); });
}

// A row out of range gives an invalid index, whose data is empty and reads as false, so the result
// is an empty rectangle too.
QRect BillingTableView::linkRect(int row) const {
  const QModelIndex index = _model->index(row, BillingTableModel::kItemColumn);
  return index.data(BillingTableModel::ActiveRole).toBool() ? visualRect(index) : QRect();
}

}  // namespace ovk::admin

#include "billing_table.moc"
