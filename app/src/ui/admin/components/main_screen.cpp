/*
 * Builds the common shell of an admin page: adminPage stacks the app bar over an AdminMainScreen,
 * which frames the content given to it.
 */
#include "ui/admin/components/main_screen.h"

#include "ui/admin/components/app_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QVBoxLayout>

namespace ovk::admin {

AdminMainScreen::AdminMainScreen(QWidget* child, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("admin-main-screen"));
  setAttribute(Qt::WA_StyledBackground);
  // The sheet is built from objectName(), so the name has to be set before it.
  setStyleSheet(theme::panelSheet(objectName(), theme::kWhite, 0));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 30, 15, 20);
  layout->addWidget(child);
}

QWidget* adminPage(const QString& title, QWidget* content, const AdminContext& context) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new AdminAppBar(title, context));
  // The stretch of 1 gives the frame the height the bar leaves.
  layout->addWidget(new AdminMainScreen(content), 1);
  return page;
}

}  // namespace ovk::admin
