/*
 * Makes the title label and hands it to AdminAppBarFrame, which does the rest.
 */
#include "ui/admin/components/app_bar.h"

#include "ui/shared/components/style/theme.h"

#include <QLabel>

namespace ovk::admin {

namespace {

// Made without a parent; the frame's row layout gives it one.
QLabel* titleLabel(const QString& title) {
  auto* label = new QLabel(title);
  label->setObjectName(QStringLiteral("admin-bar-title"));
  label->setFont(theme::font(theme::text::kLead));
  label->setStyleSheet(theme::textSheet(theme::kNavy));
  return label;
}

}  // namespace

AdminAppBar::AdminAppBar(const QString& title, const AdminContext& context, QWidget* parent)
    : AdminAppBarFrame(titleLabel(title), context, parent) {}

}  // namespace ovk::admin
