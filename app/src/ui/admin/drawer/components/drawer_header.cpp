/*
 * A label of fixed height that asks for its logo at 150 by 100 and the screen's pixel ratio, read
 * once at construction.
 */
#include "ui/admin/drawer/components/drawer_header.h"

#include "ui/shared/components/style/theme.h"

namespace ovk::admin {

AdminDrawerHeader::AdminDrawerHeader(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("admin-drawer-header"));
  setAlignment(Qt::AlignCenter);
  setFixedHeight(140);
  setPixmap(theme::image(QStringLiteral("ovk.svg"), QSize(150, 100), devicePixelRatioF()));
}

}  // namespace ovk::admin
