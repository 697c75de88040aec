#pragma once

#include "models/lesson.h"

#include <QDialog>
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

// The lessons with downloaded files in a table of Name, Class and Size with
// check boxes; sorted by size, largest first, until a header is clicked. The
// table reads its rows from the lessons as it shows them.
class DeletableLessonList final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeletableLessonList)

 public:
  using Lessons = std::vector<std::shared_ptr<persisted::Lesson>>;
  DeletableLessonList(Lessons lessons, std::optional<qint64> spaceNeeded, QWidget* parent = nullptr);

  // A click on a column's header: 0 Name, 1 Class, 2 Size.
  void sortBy(int column);
  void setAllSelected(bool selected);
  void setSelected(qint64 lessonId, bool selected);
  // The ids whose check mark is set.
  std::vector<qint64> selectedIds() const;
  const Lessons& lessons() const { return _lessons; }
  int sortColumn() const { return _sortColumn; }
  bool sortAscending() const { return _sortAscending; }
  // Runs the deletion of the selected lessons' files.
  std::function<void(std::vector<qint64> ids)> onDelete;
  void setDeleting(bool deleting);

 private:
  class Rows;

  void sortRows();
  void fillTable();
  void updateTotal();

  Lessons _lessons;
  std::map<qint64, bool> _selected;
  int _sortColumn = 2;
  bool _sortAscending = false;
  bool _ascending[3] = {true, true, false};  // last direction of Name, Class, Size
  HeaderWidget* _header;
  QCheckBox* _selectAll;
  Rows* _rows;
  QTableView* _table;
};

// Loads the lessons with downloaded files from the class tree and lists
// them; reloads whenever the tree changes (after a deletion too).
class DeleteFilesWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteFilesWidget)

 public:
  DeleteFilesWidget(std::shared_ptr<ClassProvider> classes, std::optional<qint64> spaceNeeded,
                    QWidget* parent = nullptr);
  DeletableLessonList* list() const { return _list; }

 private:
  void load();
  void setContent(QWidget* content);

  std::shared_ptr<ClassProvider> _classes;
  std::optional<qint64> _spaceNeeded;
  QVBoxLayout* _layout;
  QWidget* _content = nullptr;
  DeletableLessonList* _list = nullptr;
  quint64 _load = 0;
};

// The bottom sheet of the low-disk prompt: a close button over the list.
class DeleteFilesSheet final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteFilesSheet)

 public:
  DeleteFilesSheet(std::shared_ptr<ClassProvider> classes, qint64 spaceNeeded, QWidget* parent = nullptr);
  DeleteFilesWidget* files() const { return _files; }
  // Shows the sheet along the bottom of the application window under `parent`
  // (past the dialogs, which are windows of their own).
  void showOver(QWidget* parent);

 private:
  DeleteFilesWidget* _files;
};

}  // namespace ovk
