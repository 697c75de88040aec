#pragma once

#include "ui/admin/admin_context.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace ovk::admin {

// The notes page ("/notes"): the student app bar in the admin's colours over
// a fixed table of two notes, a view over them. Nothing on it changes
// anything yet.
class NotesList final : public QWidget {
  Q_OBJECT

 public:
  explicit NotesList(const AdminContext& context, QWidget* parent = nullptr);

  QTableView* table() const { return _table; }
  QPushButton* addButton() const { return _add; }

 private:
  QTableView* _table;
  QPushButton* _add;
};

}  // namespace ovk::admin
