#pragma once

#include "ui/admin/admin_context.h"

#include <QWidget>

class QStackedWidget;

namespace ovk::admin {

// The administrator's dashboard: loads the school and shows its numbers of
// students and teachers.
class AdminHome final : public QWidget {
  Q_OBJECT

 public:
  explicit AdminHome(AdminContext context, QWidget* parent = nullptr);

  bool showsLoader() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync();

  AdminContext _context;
  QStackedWidget* _body;
  QWidget* _cards = nullptr;
  bool _started = false;
};

}  // namespace ovk::admin
