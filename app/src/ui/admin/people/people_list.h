#pragma once

#include "core/admin/flows/people_pages.h"
#include "core/errors/custom_snack_bar_type.h"
#include "ui/admin/admin_context.h"
#include "ui/admin/people/people_side.h"
#include "ui/admin/people/people_table.h"

#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;

namespace ovk {
class SimplePopupMenu;
}

namespace ovk::admin {

class PageNumberBar;

// One page of the school's students or teachers: refresh, the add menu, the
// table with a status switch and a delete button per row, the page-number
// bar. StudentsList and TeachersList are its two sides. The table is a view
// over the page's rows, so a long reply costs no more widgets than a short one.
class PeopleList : public QWidget {
  Q_OBJECT

 public:
  PeopleList(PeopleSide side, AdminContext context, QWidget* parent = nullptr);

  PeoplePages& pages() { return _pages; }
  const PeopleSide& side() const { return _side; }
  PeopleTableView* table() const { return _table; }
  PageNumberBar* pageBar() const { return _bar; }
  QToolButton* refreshButton() const { return _refresh; }
  SimplePopupMenu* addMenu() const { return _add; }
  // Loads page p, then marks it in the bar.
  QCoro::Task<void> getData(int page);
  // What the add menu's entries do ("single", "multiple", "csv").
  void onAddChoice(const QString& value);
  // The delete dialog of the row at `index`.
  void confirmDelete(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QHBoxLayout* actionRow();
  PeopleTableView* peopleTable();
  void scheduleSync();
  void sync();
  // Shows the message and, when `reload`, loads page 1 again.
  void reloadWithMessage(const QString& title, const QString& message, const CustomSnackBarType& type,
                         bool reload = true);

  PeopleSide _side;
  AdminContext _context;
  PeoplePages _pages;
  QStackedWidget* _body;
  PeopleTableView* _table;
  QToolButton* _refresh;
  SimplePopupMenu* _add;
  PageNumberBar* _bar;
  bool _started = false;
  bool _syncScheduled = false;
};

class StudentsList final : public PeopleList {
  Q_OBJECT

 public:
  explicit StudentsList(AdminContext context, QWidget* parent = nullptr)
      : PeopleList(PeopleSide::forStudents(), std::move(context), parent) {}
};

class TeachersList final : public PeopleList {
  Q_OBJECT

 public:
  explicit TeachersList(AdminContext context, QWidget* parent = nullptr)
      : PeopleList(PeopleSide::forTeachers(), std::move(context), parent) {}
};

}  // namespace ovk::admin
