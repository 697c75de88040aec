/*
 * Sets the drawer and the given page side by side, without margins or a gap.
 */
#include "ui/admin/admin_layout.h"

#include "ui/admin/drawer/drawer.h"

#include <QHBoxLayout>

namespace ovk::admin {

AdminLayout::AdminLayout(const AdminContext& context, QWidget* child, QWidget* parent)
    : QWidget(parent), _drawer(new AdminDrawer(context)) {
  setObjectName(QStringLiteral("admin-layout"));
  _drawer->setFixedWidth(kDrawerWidth);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_drawer);
  // Only the page has a stretch factor, so it takes all the width the fixed drawer leaves.
  row->addWidget(child, 5);
}

}  // namespace ovk::admin
