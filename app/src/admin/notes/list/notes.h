#pragma once

#include "admin/admin_context.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace ovk::admin {

// The notes page ("/notes"): the student app bar in the admin's colours over
// a fixed table of two notes. Nothing on it changes anything yet.
class NotesList final : public QWidget {
  Q_OBJECT

 public:
  explicit NotesList(const AdminContext& context, QWidget* parent = nullptr);

  QTableWidget* table() const { return _table; }
  QPushButton* addButton() const { return _add; }

 private:
  QTableWidget* _table;
  QPushButton* _add;
};

}  // namespace ovk::admin
