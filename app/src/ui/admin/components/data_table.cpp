/*
 * Styles a table view for reading and keeps its columns as wide as their texts ask. styleDataTable
 * swaps in a header that elides its labels and stretches the columns. fitColumnsToText then hands
 * the columns not marked Fixed to a ColumnFit, so a column meant to keep its own width is set
 * Fixed between the two calls. ColumnFit measures again on model changes, scrolling and viewport
 * resizes, and shareWidth turns the measured needs into widths that fill the space at hand.
 */
#include "ui/admin/components/data_table.h"

#include "ui/shared/components/style/theme.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace ovk::admin {

namespace {

// Rows measured from the first in view: more than a page shows.
constexpr int kMeasuredRows = 100;

// `width` shared among columns asking `needs`: each its need and the rest in
// proportion, or, too narrow for that, the least needs whole and the rest
// evenly among the others.
QList<int> shareWidth(const QList<int>& needs, int width) {
  const auto count = needs.size();
  QList<int> out(count);
  if (count == 0) return out;
  const int total = std::accumulate(needs.begin(), needs.end(), 0);
  if (total <= width) {
    int given = 0;
    for (qsizetype i = 0; i < count; ++i) {
      // Widened to 64 bits because the spare width times a need can pass the range of int. Needs
      // 50, 100, 150 in 400 get 16, 33 and 50 extra; with no needs at all the width is split
      // evenly.
      const int extra = total > 0 ? static_cast<int>(qint64(width - total) * needs[i] / total)
                                  : (width - total) / static_cast<int>(count);
      out[i] = needs[i] + extra;
      given += out[i];
    }
    // Rounding down leaves a few pixels over, and the last column takes them: above, 66 + 133 +
    // 200 is 399, so it ends at 201.
    out.back() += width - given;
    return out;
  }
  QList<qsizetype> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return needs[a] < needs[b]; });
  int left = width;
  qsizetype k = 0;
  for (; k < count; ++k) {
    const qsizetype column = order[k];
    // Needs rise along the order, so once one exceeds the even share of what is left, the later
    // ones do too. Needs 50, 200, 300 in 300: 50 fits under 100 and stays whole, then 200 exceeds
    // 250 / 2, so the last two get 125 each.
    if (needs[column] > left / static_cast<int>(count - k)) break;
    out[column] = needs[column];
    left -= needs[column];
  }
  for (qsizetype rest = k; rest < count; ++rest) {
    // Dividing by the columns still to come spreads the remainder: 100 among three gives 33, 33,
    // 34.
    const int share = left / static_cast<int>(count - rest);
    out[order[rest]] = share;
    left -= share;
  }
  return out;
}

// A header that ends a section's text in an ellipsis where its label, inside
// the section's margins, is too narrow: Qt's own measures the whole section
// and so cuts the text's ends.
class ElidingHeaderView final : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The section's rectangle is set on a copy, so the caller's option changes only in its text.
    QStyleOptionHeader section = *option;
    const int start = sectionViewportPosition(logicalIndex);
    section.rect = orientation() == Qt::Horizontal ? QRect(start, 0, sectionSize(logicalIndex), height())
                                                   : QRect(0, start, width(), sectionSize(logicalIndex));
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this);
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, label.width());
  }
};

// Keeps a table's columns as fitColumnsToText says.
class ColumnFit final : public QObject {
 public:
  // The signals are connected to the model the table has at this moment, so the model must be set
  // first. Being a child of the table, the object goes with it.
  ColumnFit(QTableView* table, QList<int> columns)
      : QObject(table), _table(table), _columns(std::move(columns)) {
    // A Stretch section ignores resizeSection; a Fixed one obeys it and cannot be dragged by the
    // user.
    for (int column : _columns) table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    // The viewport is watched rather than the table, since its width also changes when a vertical
    // scroll bar comes or goes.
    table->viewport()->installEventFilter(this);
    const auto fit = [this] { this->fit(); };
    QAbstractItemModel* model = table->model();
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, fit);
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(model, &QAbstractItemModel::dataChanged, this, fit);
    connect(model, &QAbstractItemModel::headerDataChanged, this, fit);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, fit);
    this->fit();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    QHeaderView* header = _table->horizontalHeader();
    QAbstractItemModel* model = _table->model();
    int width = _table->viewport()->width();
    for (int column = 0; column < header->count(); ++column)
      if (!_columns.contains(column) && !header->isSectionHidden(column))
        width -= header->sectionSize(column);
    // rowAt gives -1 where no row lies. At the top that means starting from row 0; at the bottom
    // the rows end early, so the model's last row is taken. An empty model gives last = -1, and
    // the header alone sets the needs.
    const int first = std::max(0, _table->rowAt(0));
    int last = _table->rowAt(_table->viewport()->height() - 1);
    if (last < 0) last = model->rowCount(_table->rootIndex()) - 1;
    last = std::min(last, first + kMeasuredRows);
    QList<int> needs;
    for (int column : _columns) {
      int need = header->sectionSizeHint(column);
      for (int row = first; row <= last; ++row)
        need =
            std::max(need, _table->sizeHintForIndex(model->index(row, column, _table->rootIndex())).width());
      needs << need;
    }
    // Other columns may already take more than the viewport, so a negative remainder counts as 0.
    const QList<int> widths = shareWidth(needs, std::max(0, width));
    for (qsizetype i = 0; i < _columns.size(); ++i) header->resizeSection(_columns[i], widths[i]);
  }

  QTableView* _table;
  QList<int> _columns;
};

}  // namespace

void styleDataTable(QTableView* table, const QString& objectName) {
  table->setObjectName(objectName);
  auto* header = new ElidingHeaderView(Qt::Horizontal, table);
  header->setSectionsClickable(true);  // as the table's own header
  header->setHighlightSections(true);
  // Replacing the header drops what was set on the former one, so the font and resize mode follow
  // this call.
  table->setHorizontalHeader(header);
  QFont bold = theme::font(theme::text::kBody);
  bold.setBold(true);
  table->horizontalHeader()->setFont(bold);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setShowGrid(false);
  table->setFont(theme::font(theme::text::kBody));
}

void fitColumnsToText(QTableView* table) {
  QList<int> columns;
  for (int column = 0; column < table->horizontalHeader()->count(); ++column)
    if (table->horizontalHeader()->sectionResizeMode(column) != QHeaderView::Fixed) columns << column;
  // Owned by the table, so no pointer is kept. It makes its columns Fixed, so a second call would
  // find none left to fit.
  new ColumnFit(table, std::move(columns));
}

}  // namespace ovk::admin
