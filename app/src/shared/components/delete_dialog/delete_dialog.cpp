/*
 * Asks the user to confirm a deletion and leaves the deletion itself to the caller. Cancel rejects
 * the dialog, while Delete passes the dialog to the callback and does nothing more, so the
 * callback decides when it closes and can keep it open while work runs or after a failure.
 */
#include "shared/components/delete_dialog/delete_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/components/style/theme.h"

namespace ovk {

DeleteDialog::DeleteDialog(const QString& title, const QString& content, std::function<void(QDialog*)> onConfirm,
                           QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  setModal(true);
  setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  const QString navy = theme::css(theme::kNavy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(16);
  auto* heading = new QLabel(title, this);
  heading->setFont(theme::textFont(22));
  heading->setStyleSheet(QStringLiteral("color: %1;").arg(navy));
  auto* body = new QLabel(content, this);
  body->setFont(theme::textFont(15));
  body->setWordWrap(true);
  body->setStyleSheet(QStringLiteral("color: %1;").arg(navy));
  column->addWidget(heading);
  column->addWidget(body);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  _cancel = new QPushButton(QStringLiteral("Cancel"), this);
  _delete = new QPushButton(QStringLiteral("Delete"), this);
  const QString textButton = QStringLiteral(
      "QPushButton { border: none; background: transparent; color: %1; padding: 8px 12px; border-radius: 4px; }"
      "QPushButton:pressed { background: %2; }");
  // The second colour applies only while pressed: here navy at alpha 30 of 255, a light tint.
  _cancel->setStyleSheet(textButton.arg(navy, theme::css(QColor(0x22, 0x34, 0x62, 30))));
  _delete->setStyleSheet(textButton.arg(theme::css(theme::kRed), theme::css(theme::kLightRedHighlight)));
  for (QPushButton* b : {_cancel, _delete}) {
    b->setFont(theme::textFont(15, QFont::Medium));
    b->setCursor(Qt::PointingHandCursor);
    // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them,
    // Delete included, without a deliberate choice.
    b->setAutoDefault(false);
    actions->addWidget(b);
  }
  column->addLayout(actions);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_delete, &QPushButton::clicked, this, [this, onConfirm = std::move(onConfirm)] {
    // Calling an empty std::function would throw, so without a callback Delete does nothing.
    if (onConfirm) onConfirm(this);
  });
}

}  // namespace ovk
