#pragma once

#include "core/admin/flows/people_import.h"
#include "core/shared/form/laravel_errors.h"
#include "ui/admin/admin_context.h"
#include "ui/admin/people/people_side.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ovk {
class ActionButton;
class Form;
class OutlinedActionButton;
class TableTextField;
}  // namespace ovk

namespace ovk::admin {

// Several new students or teachers typed into a table, created one after
// another in row order. A refused row stops the run: the rows created before
// it leave the table, the server's messages show under that row only, the
// page scrolls to it, and the next "Submit" sends only the rows left. The
// success message shows only when every row was created. Rows and cells
// take no input while the requests run.
class AddPeopleTable : public QWidget {
  Q_OBJECT

 public:
  AddPeopleTable(PeopleSide side, AdminContext context, QWidget* parent = nullptr);
  ~AddPeopleTable() override;

  int rowCount() const { return static_cast<int>(_rows.size()); }
  TableTextField* cell(int row, const QString& key) const;
  QLabel* number(int row) const;
  QToolButton* deleteButton(int row) const;
  ActionButton* submitButton() const { return _submit; }
  QScrollArea* scrollArea() const { return _scroll; }
  // The line of a row: its number, cells and delete button.
  QWidget* line(int row) const;
  OutlinedActionButton* addRowButton() const { return _addRow; }
  // From "Submit" until the run ends: the rows being checked, then sent.
  bool loading() const { return _checking || _import.running(); }

  void addRow();
  void deleteRow(int index);
  void submit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row;
  QCoro::Task<void> checkAndSend();
  // The creation body of a row.
  QString bodyOf(const Row& row, const QString& schoolId) const;
  void removeRows(int first, int count);
  void setLoading(bool loading);
  void finish(bool allCreated);
  // Brings the first row, where a stopped run left its reason, into view.
  void showFirstRow();

  PeopleSide _side;
  AdminContext _context;
  PeopleImport _import;
  QWidget* _grid;
  QScrollArea* _scroll;
  QVBoxLayout* _layout;  // the header line, then a line per row
  std::vector<std::unique_ptr<Row>> _rows;
  bool _checking = false;
  ActionButton* _submit;
  OutlinedActionButton* _addRow;
};

class AddMultipleStudents final : public AddPeopleTable {
  Q_OBJECT

 public:
  explicit AddMultipleStudents(AdminContext context, QWidget* parent = nullptr)
      : AddPeopleTable(PeopleSide::forStudents(), std::move(context), parent) {}
};

class AddMultipleTeachers final : public AddPeopleTable {
  Q_OBJECT

 public:
  explicit AddMultipleTeachers(AdminContext context, QWidget* parent = nullptr)
      : AddPeopleTable(PeopleSide::forTeachers(), std::move(context), parent) {}
};

}  // namespace ovk::admin
