/*
 * Lists downloaded files in a checkable, sortable table, adds up the marked sizes and hands the
 * selection on for deletion. The sheet holds a loading widget, which awaits the lessons, builds a
 * list and swaps it in for the loader. The list's files and marks are shared state that the table
 * model reads in place, so a change to them must be followed by a model signal and a new total. A
 * press on the delete button goes from the header through the list to the loading widget's
 * handler, and the provider's change signal starts the next load.
 */
#include "ui/student/shared/components/downloads/delete_files_widget.h"

#include "core/providers/class_provider.h"
#include "core/shared/helpers/number_extension.h"
#include "ui/screens/errors_pages/general.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/style/theme.h"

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

// The table's rows read from the list's files as the view shows them, so
// any number of downloaded files opens at once: Name (with the check mark),
// Class and Size.
class DeletableLessonList::Rows final : public QAbstractTableModel {
 public:
  explicit Rows(DeletableLessonList* list) : QAbstractTableModel(list), _list(list) {}

  // After the lessons or their order changed.
  void refresh() {
    // The rows live in the list and are already reordered by now; the reset makes the view drop
    // its old cells and ask again.
    beginResetModel();
    endResetModel();
  }
  // After check marks changed.
  void marksChanged() {
    // With no files, rowCount() - 1 would be -1 and the range would end in an invalid index, so
    // nothing is emitted. Otherwise the range runs down column 0, where the check marks are.
    if (!_list->_files.empty())
      Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(_list->_files.size());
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
    // ItemIsUserCheckable lets a click on the Name cell reach setData; the other columns are
    // display only.
    return index.column() == 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const DeletableFile& f = _list->_files[static_cast<std::size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == 0)
      return static_cast<int>(_list->isSelected(f) ? Qt::Checked : Qt::Unchecked);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 0:
        return f.name;
      case 1:
        return f.group;
      default:
        return FileFormatter::readableFileSize(f.size);
    }
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= rowCount())
      return false;
    // The view passes the new state as a number; a value other than Qt::Checked clears the mark.
    _list->select(_list->_files[static_cast<std::size_t>(index.row())], value.toInt() == Qt::Checked);
    // Lessons that share an id share the mark.
    marksChanged();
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
  // While _deleting is set, further presses are dropped, so one selection is not handed over
  // twice.
  connect(_delete, &BusyButton::triggered, this, [this] {
    if (!_deleting && onDelete) onDelete();
  });
  // Comes last because it writes into _total, which must exist by then.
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

// Turns lessons and media into one kind of row. They are told apart later by lessonId, which is
// set for a lesson, even if to 0, and empty for a medium. The model, table and header must exist
// before sortRows(), which ends by using all three.
DeletableLessonList::DeletableLessonList(Lessons lessons, std::optional<qint64> spaceNeeded,
                                         CachedMedia media, QWidget* parent)
    : QWidget(parent) {
  _files.reserve(lessons.size() + media.size());
  for (const auto& l : lessons) {
    const qint64 id = l->id.value_or(0);
    // Gives each id an entry from the start, because setAllSelected goes over this map and not
    // over the rows. Two lessons without an id both land on 0 and share one entry.
    _selected[id] = false;
    _files.push_back({l->title.value_or(QString()), l->className.value_or(QString()),
                      l->localSize.value_or(0), id, QString()});
  }
  for (offline::CachedMedium& m : media)
    _files.push_back({std::move(m.name), std::move(m.topic), static_cast<double>(m.bytes), std::nullopt,
                      std::move(m.path)});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _header = new HeaderWidget(spaceNeeded, this);
  // Both onDelete and the selection are read at the press, so the owner can set its handler after
  // construction.
  _header->onDelete = [this] {
    if (onDelete) onDelete(selectedIds(), selectedMedia());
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
  // Keeps text editors from opening. Check marks still work, since the delegate handles their
  // clicks without an editor.
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  column->addWidget(_table, 1);
  connect(_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &DeletableLessonList::sortBy);
  sortRows();
}

// A second click on the same column turns its direction and remembers it; another column takes up
// its own last direction. From the start (Size, descending), clicking Name sorts ascending, Name
// again descending, then Size descending as before, and Name once more is still descending.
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
  // Text is compared by character code, so "Zoo" comes before "apple".
  const auto key = [this](const DeletableFile& a, const DeletableFile& b) {
    switch (_sortColumn) {
      case 0:
        return a.name < b.name;
      case 1:
        return a.group < b.group;
      default:
        return a.size < b.size;
    }
  };
  std::stable_sort(_files.begin(), _files.end(), key);
  // Reversing turns equal rows round as well: sizes 5 (a), 9, 5 (b) sort to a, b, 9 and end as 9,
  // b, a.
  if (!_sortAscending) std::reverse(_files.begin(), _files.end());
  fillTable();
}

void DeletableLessonList::fillTable() {
  _rows->refresh();
  // The header moves its own arrow on a click without knowing the remembered directions, so the
  // arrow is set from the list's state after each sort.
  _table->horizontalHeader()->setSortIndicator(_sortColumn,
                                               _sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  updateTotal();
}

void DeletableLessonList::setAllSelected(bool selected) {
  for (auto& [id, on] : _selected) on = selected;
  // Clearing first is all that deselecting needs; selecting then adds the path of each row that
  // has no lessonId.
  _selectedMedia.clear();
  if (selected)
    for (const DeletableFile& f : _files)
      if (!f.lessonId) _selectedMedia.insert(f.cachedPath);
  _rows->marksChanged();
  updateTotal();
}

bool DeletableLessonList::isSelected(const DeletableFile& file) const {
  if (!file.lessonId) return _selectedMedia.contains(file.cachedPath);
  // Uses find because operator[] would add an entry, which a const method cannot do. An unknown id
  // counts as unmarked.
  const auto on = _selected.find(*file.lessonId);
  return on != _selected.end() && on->second;
}

void DeletableLessonList::select(const DeletableFile& file, bool selected) {
  if (file.lessonId)
    _selected[*file.lessonId] = selected;
  else if (selected)
    _selectedMedia.insert(file.cachedPath);
  else
    _selectedMedia.remove(file.cachedPath);
}

void DeletableLessonList::setSelected(qint64 lessonId, bool selected) {
  _selected[lessonId] = selected;
  _rows->marksChanged();
  updateTotal();
}

// Ids come out ascending and once each, however many rows share them: marked rows with ids 7, 3
// and 7 give 3, 7.
std::vector<qint64> DeletableLessonList::selectedIds() const {
  std::vector<qint64> ids;
  for (const auto& [id, on] : _selected)
    if (on) ids.push_back(id);
  return ids;
}

QStringList DeletableLessonList::selectedMedia() const {
  QStringList paths;
  // Going over the rows gives the paths in the table's current order, which the set does not keep.
  for (const DeletableFile& f : _files)
    if (!f.lessonId && _selectedMedia.contains(f.cachedPath)) paths << f.cachedPath;
  return paths;
}

void DeletableLessonList::setDeleting(bool deleting) { _header->setDeleting(deleting); }

// Adds up rows, not ids: if two lessons share id 0 with 10 and 20 bytes, marking either one gives
// 30.
void DeletableLessonList::updateTotal() {
  double total = 0;
  for (const DeletableFile& f : _files)
    if (isSelected(f)) total += f.size;
  _header->setSelectedTotal(total);
}

DeleteFilesWidget::DeleteFilesWidget(std::shared_ptr<ClassProvider> classes,
                                     std::optional<qint64> spaceNeeded, std::optional<QString> profileId,
                                     QWidget* parent)
    : QWidget(parent),
      _classes(std::move(classes)),
      _spaceNeeded(spaceNeeded),
      _profileId(std::move(profileId)) {
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  connect(_classes.get(), &Notifier::changed, this, &DeleteFilesWidget::load);
  load();
}

void DeleteFilesWidget::setContent(QWidget* content) {
  if (_content) {
    _layout->removeWidget(_content);
    _content->hide();
    // Deletion waits for the event loop, so a list replaced while its own delete handler is still
    // running is not destroyed under it. Hiding it takes it off the screen at once.
    _content->deleteLater();
  }
  _content = content;
  // Null while the loader is shown, so list() returns a list only after a load has finished.
  _list = qobject_cast<DeletableLessonList*>(content);
  _layout->addWidget(content);
}

void DeleteFilesWidget::load() {
  // Numbers this load. If a change starts load 2 while load 1 is waiting, load 1 finds 2 in _load
  // when it resumes and stops without touching the content.
  const quint64 load = ++_load;
  setContent(new DefaultLoaderWidget(this));
  // The coroutine takes its values as parameters, which are kept in its frame; captures would die
  // with the temporary lambda at the first suspension. The QPointer shows whether the widget was
  // destroyed during the wait.
  [](QPointer<DeleteFilesWidget> self, std::shared_ptr<ClassProvider> classes, std::optional<QString> profile,
     quint64 load) -> QCoro::Task<void> {
    auto lessons = co_await classes->getAllLessonsWithFilesLocally();
    if (!self || self->_load != load) co_return;
    auto* list = new DeletableLessonList(
        std::move(lessons), self->_spaceNeeded,
        profile ? offline::cachedMedia(*profile) : DeletableLessonList::CachedMedia{}, self);
    // Capturing the bare list pointer works because the handler is stored in that same list.
    list->onDelete = [list, classes, profile](std::vector<qint64> ids, QStringList media) {
      list->setDeleting(true);
      // Comes before the lessons' deletion, because the reload that follows reads the cached media
      // again.
      if (profile) offline::deleteCachedMedia(*profile, media);
      // The tree notifies when done, which loads a fresh list in place of this one.
      [](std::shared_ptr<ClassProvider> c, std::vector<qint64> i) -> QCoro::Task<void> {
        co_await c->deleteLocalFiles(std::move(i));
      }(classes, std::move(ids));
    };
    self->setContent(list);
  }(this, _classes, _profileId, load);
}

DeleteFilesSheet::DeleteFilesSheet(std::shared_ptr<ClassProvider> classes, qint64 spaceNeeded,
                                   std::optional<QString> profileId, QWidget* parent)
    : QDialog(parent) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  // Closing the sheet destroys it, so a pointer to it must not be used after that.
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
  _files = new DeleteFilesWidget(std::move(classes), spaceNeeded, std::move(profileId), this);
  column->addWidget(_files, 1);
}

// Covers the lower two thirds of the outermost window, found by climbing from each dialog to its
// parent's window. Without a parent the sheet is shown with no geometry set.
void DeleteFilesSheet::showOver(QWidget* parent) {
  // A dialog is a window of its own: the sheet lies over the application's window beneath it.
  QWidget* window = parent ? parent->window() : nullptr;
  while (window && window->parentWidget()) window = window->parentWidget()->window();
  if (window) {
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // Taking the rounded third off the height as well keeps the bottom edges level: a height of
    // 1000 gives an offset of 333 and a height of 667.
    setGeometry(area.x(), area.y() + area.height() / 3, area.width(), area.height() - area.height() / 3);
  }
  show();
}

}  // namespace ovk
