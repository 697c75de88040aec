#pragma once

#include "ui/admin/admin_context.h"

#include <QWidget>

namespace ovk::admin {

class AdminDrawer;

// The admin shell: the drawer, 250 wide, then the routed page.
class AdminLayout final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDrawerWidth = 250;

  AdminLayout(const AdminContext& context, QWidget* child, QWidget* parent = nullptr);

  AdminDrawer* drawer() const { return _drawer; }

 private:
  AdminDrawer* _drawer;
};

}  // namespace ovk::admin
