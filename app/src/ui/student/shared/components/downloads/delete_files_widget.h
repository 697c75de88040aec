#pragma once

#include "core/models/lesson.h"
#include "core/services/offline_media/cached_media.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QTableView;
class QVBoxLayout;

namespace ovk {

class ActionButton;
class ClassProvider;

// The selected total (and the size to free, when given) beside "Delete Files".
class HeaderWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HeaderWidget)

 public:
  HeaderWidget(std::optional<qint64> spaceNeeded, QWidget* parent = nullptr);
  void setSelectedTotal(double bytes);
  void setDeleting(bool deleting);
  std::function<void()> onDelete;

 private:
  std::optional<qint64> _spaceNeeded;
  QLabel* _total;
  ActionButton* _delete;
  bool _deleting = false;
};

// One row of the delete list: the media file of a lesson of the older
// download flow, or a medium downloaded into the profile's offline cache.
struct DeletableFile {
  QString name;
  QString group;  // the lesson's class; the medium's topic when known
  double size = 0;
  std::optional<qint64> lessonId;  // a lesson's file (0 for a lesson without an id)
  QString cachedPath;              // else the cached medium's file
};

// The downloaded files in a table of Name, Class and Size with check boxes:
// the lessons' files and, when given, the profile's cached media; sorted by
// size, largest first, until a header is clicked. The table reads its rows
// as it shows them.
class DeletableLessonList final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeletableLessonList)

 public:
  using Lessons = std::vector<std::shared_ptr<persisted::Lesson>>;
  using CachedMedia = std::vector<offline::CachedMedium>;
  DeletableLessonList(Lessons lessons, std::optional<qint64> spaceNeeded, CachedMedia media = {},
                      QWidget* parent = nullptr);

  // A click on a column's header: 0 Name, 1 Class, 2 Size.
  void sortBy(int column);
  void setAllSelected(bool selected);
  void setSelected(qint64 lessonId, bool selected);
  // The lesson ids and the cached media whose check mark is set.
  std::vector<qint64> selectedIds() const;
  QStringList selectedMedia() const;
  const std::vector<DeletableFile>& rows() const { return _files; }
  int sortColumn() const { return _sortColumn; }
  bool sortAscending() const { return _sortAscending; }
  // Runs the deletion of the selected lessons' files and cached media.
  std::function<void(std::vector<qint64> lessonIds, QStringList media)> onDelete;
  void setDeleting(bool deleting);

 private:
  class Rows;

  void sortRows();
  void fillTable();
  void updateTotal();
  bool isSelected(const DeletableFile& file) const;
  // Sets the file's mark; the caller refreshes the marks and the total.
  void select(const DeletableFile& file, bool selected);

  std::vector<DeletableFile> _files;
  std::map<qint64, bool> _selected;  // by lesson id, as the lessons' deletion goes
  QSet<QString> _selectedMedia;
  int _sortColumn = 2;
  bool _sortAscending = false;
  bool _ascending[3] = {true, true, false};  // last direction of Name, Class, Size
  HeaderWidget* _header;
  QCheckBox* _selectAll;
  Rows* _rows;
  QTableView* _table;
};

// Loads the lessons with downloaded files from the class tree, and with a
// profile that profile's cached media, and lists them; reloads whenever the
// tree changes (after a deletion too).
class DeleteFilesWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteFilesWidget)

 public:
  DeleteFilesWidget(std::shared_ptr<ClassProvider> classes, std::optional<qint64> spaceNeeded,
                    std::optional<QString> profileId = std::nullopt, QWidget* parent = nullptr);
  DeletableLessonList* list() const { return _list; }

 private:
  void load();
  void setContent(QWidget* content);

  std::shared_ptr<ClassProvider> _classes;
  std::optional<qint64> _spaceNeeded;
  std::optional<QString> _profileId;
  QVBoxLayout* _layout;
  QWidget* _content = nullptr;
  DeletableLessonList* _list = nullptr;
  quint64 _load = 0;
};

// The bottom sheet of the low-disk prompt: a close button over the list,
// which holds the profile's cached media too when a download job asks.
class DeleteFilesSheet final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteFilesSheet)

 public:
  DeleteFilesSheet(std::shared_ptr<ClassProvider> classes, qint64 spaceNeeded,
                   std::optional<QString> profileId = std::nullopt, QWidget* parent = nullptr);
  DeleteFilesWidget* files() const { return _files; }
  // Shows the sheet along the bottom of the application window under `parent`
  // (past the dialogs, which are windows of their own).
  void showOver(QWidget* parent);

 private:
  DeleteFilesWidget* _files;
};

}  // namespace ovk
