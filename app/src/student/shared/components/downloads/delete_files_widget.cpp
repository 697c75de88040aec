/*
 * Lets the user pick downloaded lessons and delete their local files. DeleteFilesSheet frames a
 * DeleteFilesWidget, which shows a loader while it asks ClassProvider for the lessons and then
 * swaps in a DeletableLessonList. That list owns the lessons and the map of check marks; its Rows
 * model keeps no copy and reads both directly, so each change there must be followed by a notice
 * to the view and a new total in the header. A press on the delete button passes the marked ids up
 * through the onDelete callbacks to the provider, and each change the provider signals starts a
 * new load.
 */
#include "student/shared/components/downloads/delete_files_widget.h"

#include "providers/class_provider.h"
#include "screens/errors_pages/general.h"
#include "shared/components/buttons/busy_button.h"
#include "shared/components/loaders/default.h"
#include "shared/components/style/theme.h"
#include "shared/helpers/number_extension.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace ovk {

// The table's rows read from the list's lessons as the view shows them, so
// any number of downloaded lessons opens at once: Name (with the check
// mark), Class and Size.
class DeletableLessonList::Rows final : public QAbstractTableModel {
 public:
  explicit Rows(DeletableLessonList* list) : QAbstractTableModel(list), _list(list) {}

  // After the lessons or their order changed.
  void refresh() {
    // A sort can move every row, so the view is told to read the whole table again.
    beginResetModel();
    endResetModel();
  }
  // After check marks changed.
  void marksChanged() {
    // With no lessons the last row would be -1, which gives no valid index. Only column 0 shows
    // marks, so the other columns need no repaint.
    if (!_list->_lessons.empty())
      Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(_list->_lessons.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : 3;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const std::array<QString, 3> kTitles{QStringLiteral("Name"), QStringLiteral("Class"),
                                                QStringLiteral("Size")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2) return {};
    return kTitles[static_cast<std::size_t>(section)];
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return index.column() == 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& l = _list->_lessons[static_cast<std::size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == 0) {
      // find() leaves the map alone, where operator[] would add an entry merely because a row is
      // painted. A lesson without an id is looked up under 0, the same key the constructor uses.
      const auto on = _list->_selected.find(l->id.value_or(0));
      return static_cast<int>(on != _list->_selected.end() && on->second ? Qt::Checked : Qt::Unchecked);
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 0:
        return l->title.value_or(QString());
      case 1:
        return l->className.value_or(QString());
      default:
        return FileFormatter::readableFileSize(l->localSize.value_or(0));
    }
  }
  // The view's delegate calls this when a check box is clicked. The mark goes straight into the
  // list's map, only the clicked cell is repainted, and the header total follows; anything but a
  // check mark in column 0 is refused.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= rowCount())
      return false;
    const auto& l = _list->_lessons[static_cast<std::size_t>(index.row())];
    _list->_selected[l->id.value_or(0)] = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    _list->updateTotal();
    return true;
  }

 private:
  DeletableLessonList* _list;
};

HeaderWidget::HeaderWidget(std::optional<qint64> spaceNeeded, QWidget* parent)
    : QWidget(parent), _spaceNeeded(spaceNeeded) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  _total = new QLabel(this);
  _total->setObjectName(QStringLiteral("selectedTotal"));
  _total->setFont(theme::font(theme::text::kList));
  row->addWidget(_total);
  row->addStretch(1);
  _delete = new ActionButton(QStringLiteral("Delete Files"), theme::kRed, theme::kWhite,
                             theme::kDialogButtonHeight, theme::kDialogButtonFontSize, this);
  _delete->setObjectName(QStringLiteral("deleteFiles"));
  row->addWidget(_delete);
  connect(_delete, &BusyButton::triggered, this, [this] {
    // While a deletion runs, further presses are dropped, so the same files are not requested
    // twice.
    if (!_deleting && onDelete) onDelete();
  });
  setSelectedTotal(0);
}

void HeaderWidget::setSelectedTotal(double bytes) {
  QString text = FileFormatter::readableFileSize(bytes) + QLatin1Char(' ');
  if (_spaceNeeded)
    text += QStringLiteral("of ") + FileFormatter::readableFileSize(static_cast<double>(*_spaceNeeded));
  _total->setText(text);
}

void HeaderWidget::setDeleting(bool deleting) {
  _deleting = deleting;
  _delete->setLoading(deleting);
}

DeletableLessonList::DeletableLessonList(Lessons lessons, std::optional<qint64> spaceNeeded, QWidget* parent)
    : QWidget(parent), _lessons(std::move(lessons)) {
  // Each lesson gets an entry up front, so setAllSelected() can walk the map alone and still reach
  // them all.
  for (const auto& l : _lessons) _selected[l->id.value_or(0)] = false;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _header = new HeaderWidget(spaceNeeded, this);
  _header->onDelete = [this] {
    if (onDelete) onDelete(selectedIds());
  };
  column->addWidget(_header);
  _selectAll = new QCheckBox(QStringLiteral("Select all"), this);
  _selectAll->setObjectName(QStringLiteral("selectAll"));
  column->addWidget(_selectAll);
  connect(_selectAll, &QCheckBox::toggled, this, [this](bool on) { setAllSelected(on); });
  _rows = new Rows(this);
  _table = new QTableView(this);
  _table->setObjectName(QStringLiteral("lessonFiles"));
  _table->setModel(_rows);
  _table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  _table->horizontalHeader()->setSortIndicatorShown(true);
  _table->verticalHeader()->hide();
  // This stops text editing only: check boxes still work, because the delegate toggles them
  // through setData() without opening an editor.
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  column->addWidget(_table, 1);
  connect(_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &DeletableLessonList::sortBy);
  // Must come last: it ends in fillTable(), which uses the model, the table and the header.
  sortRows();
}

// A click on the current column flips its direction; another column returns in the direction it
// last had. From the start, Size descending, a click on Size makes it ascending, one on Name sorts
// names ascending, and a further one on Size gives ascending again, as _ascending[2] was set to
// true by the first click.
void DeletableLessonList::sortBy(int column) {
  if (column < 0 || column > 2) return;
  if (column == _sortColumn) {
    _sortAscending = !_sortAscending;
    _ascending[column] = _sortAscending;
  } else {
    _sortColumn = column;
    _sortAscending = _ascending[column];
  }
  sortRows();
}

void DeletableLessonList::sortRows() {
  const auto key = [this](const std::shared_ptr<persisted::Lesson>& a,
                          const std::shared_ptr<persisted::Lesson>& b) {
    switch (_sortColumn) {
      case 0:
        return a->title.value_or(QString()) < b->title.value_or(QString());
      case 1:
        return a->className.value_or(QString()) < b->className.value_or(QString());
      default:
        return a->localSize.value_or(0) < b->localSize.value_or(0);
    }
  };
  // Sorting is always ascending first and then reversed if needed, so ties flip as well: sizes A
  // 5, B 9, C 5 become A, C, B, and descending B, C, A. Missing values sort as empty text or 0.
  std::stable_sort(_lessons.begin(), _lessons.end(), key);
  if (!_sortAscending) std::reverse(_lessons.begin(), _lessons.end());
  fillTable();
}

void DeletableLessonList::fillTable() {
  _rows->refresh();
  // Setting the arrow does not emit sectionClicked, so this does not lead back into sortBy().
  _table->horizontalHeader()->setSortIndicator(_sortColumn,
                                               _sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  updateTotal();
}

void DeletableLessonList::setAllSelected(bool selected) {
  for (auto& [id, on] : _selected) on = selected;
  _rows->marksChanged();
  updateTotal();
}

// The id should belong to a listed lesson: an unknown one gets an entry of its own, which
// selectedIds() returns although no row shows it.
void DeletableLessonList::setSelected(qint64 lessonId, bool selected) {
  _selected[lessonId] = selected;
  _rows->marksChanged();
  updateTotal();
}

// The ids come out in ascending order, as the map keeps them, whatever the table is sorted by.
std::vector<qint64> DeletableLessonList::selectedIds() const {
  std::vector<qint64> ids;
  for (const auto& [id, on] : _selected)
    if (on) ids.push_back(id);
  return ids;
}

void DeletableLessonList::setDeleting(bool deleting) { _header->setDeleting(deleting); }

void DeletableLessonList::updateTotal() {
  double total = 0;
  for (const auto& l : _lessons)
    if (_selected[l->id.value_or(0)]) total += l->localSize.value_or(0);
  _header->setSelectedTotal(total);
}

DeleteFilesWidget::DeleteFilesWidget(std::shared_ptr<ClassProvider> classes,
                                     std::optional<qint64> spaceNeeded, QWidget* parent)
    : QWidget(parent), _classes(std::move(classes)), _spaceNeeded(spaceNeeded) {
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  connect(_classes.get(), &Notifier::changed, this, &DeleteFilesWidget::load);
  load();
}

void DeleteFilesWidget::setContent(QWidget* content) {
  if (_content) {
    _layout->removeWidget(_content);
    // The swap can happen inside a call that began at the old list's own button, so the old
    // content is only hidden now and deleted later from the event loop.
    _content->hide();
    _content->deleteLater();
  }
  _content = content;
  // Gives null for the loader, so list() is null until the lessons have arrived.
  _list = qobject_cast<DeletableLessonList*>(content);
  _layout->addWidget(content);
}

void DeleteFilesWidget::load() {
  // Numbers each load so that only the newest one fills the widget. If a change arrives while load
  // 1 is waiting, _load becomes 2, and the result of load 1 is dropped when it finds 2 instead of
  // its own 1.
  const quint64 load = ++_load;
  setContent(new DefaultLoaderWidget(this));
  // Everything used after the wait is a parameter, kept in the coroutine's frame. The shared
  // pointer keeps the provider alive meanwhile, and the QPointer turns null if the widget is
  // destroyed, which has to be checked before _load is read.
  [](QPointer<DeleteFilesWidget> self, std::shared_ptr<ClassProvider> classes,
     quint64 load) -> QCoro::Task<void> {
    auto lessons = co_await classes->getAllLessonsWithFilesLocally();
    if (!self || self->_load != load) co_return;
    auto* list = new DeletableLessonList(std::move(lessons), self->_spaceNeeded, self);
    list->onDelete = [list, classes](std::vector<qint64> ids) {
      list->setDeleting(true);
      // The tree notifies when done, which loads a fresh list in place of this one.
      [](std::shared_ptr<ClassProvider> c, std::vector<qint64> i) -> QCoro::Task<void> {
        co_await c->deleteLocalFiles(std::move(i));
      }(classes, std::move(ids));
    };
    self->setContent(list);
  }(this, _classes, load);
}

DeleteFilesSheet::DeleteFilesSheet(std::shared_ptr<ClassProvider> classes, qint64 spaceNeeded,
                                   QWidget* parent)
    : QDialog(parent) {
  // As a popup the sheet closes on a click outside it, and it then deletes itself, so it must be
  // created with new.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("deleteSheet"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setBrush(QPalette::Window, QBrush(theme::image(QStringLiteral("ovkbg.svg"), QSize(400, 400))));
  setPalette(palette);
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addStretch(1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("closeSheet"));
  close->setIcon(theme::icon(QStringLiteral("close"), theme::color(theme::kBlack), 24));
  close->setStyleSheet(theme::iconButtonSheet(4));
  connect(close, &QToolButton::clicked, this, &QDialog::close);
  top->addWidget(close);
  column->addLayout(top);
  _files = new DeleteFilesWidget(std::move(classes), spaceNeeded, this);
  column->addWidget(_files, 1);
}

void DeleteFilesSheet::showOver(QWidget* parent) {
  // A dialog is a window of its own: the sheet lies over the application's window beneath it.
  QWidget* window = parent ? parent->window() : nullptr;
  while (window && window->parentWidget()) window = window->parentWidget()->window();
  if (window) {
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // The sheet covers the lower two thirds. Taking the height as the remainder leaves no gap from
    // rounding: for a height of 1000 it starts 333 down and is 667 high, ending exactly at the
    // window's bottom edge.
    setGeometry(area.x(), area.y() + area.height() / 3, area.width(), area.height() - area.height() / 3);
  }
  show();
}

}  // namespace ovk
