/*
 * Builds a modal confirmation dialog entirely in its constructor: a heading, wrapped body text,
 * then a right-aligned row of two buttons. Cancel goes through QDialog's own reject, while Delete
 * just runs the caller's callback, so how the dialog ends after a confirmation is up to the
 * caller.
 */
#include "ui/shared/components/delete_dialog/delete_dialog.h"

#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/style/window_shape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr int kRadius = 12;

}  // namespace

DeleteDialog::DeleteDialog(const QString& title, const QString& content,
                           std::function<void(QDialog*)> onConfirm, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  setModal(true);
  frameDialog(this, kRadius);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(16);
  auto* heading = new QLabel(title, this);
  // The title carries a person's name as the server has it.
  heading->setTextFormat(Qt::PlainText);
  heading->setFont(theme::font(theme::text::kConfirmTitle));
  heading->setStyleSheet(theme::textSheet(theme::kNavy));
  auto* body = new QLabel(content, this);
  body->setFont(theme::font(theme::text::kDialogBody));
  body->setWordWrap(true);
  body->setStyleSheet(theme::textSheet(theme::kNavy));
  column->addWidget(heading);
  column->addWidget(body);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  _cancel = new QPushButton(QStringLiteral("Cancel"), this);
  _delete = new QPushButton(QStringLiteral("Delete"), this);
  _cancel->setStyleSheet(theme::textButtonSheet(theme::kNavy, theme::kNavyPress));
  _delete->setStyleSheet(theme::textButtonSheet(theme::kRed, theme::kLightRedHighlight));
  for (QPushButton* b : {_cancel, _delete}) {
    b->setFont(theme::font(theme::text::kTextButton));
    b->setCursor(Qt::PointingHandCursor);
    // In a QDialog, Enter can press an auto-default button, and push buttons there are
    // auto-default unless told otherwise. Turning it off keeps a stray Enter from deleting.
    b->setAutoDefault(false);
    actions->addWidget(b);
  }
  column->addLayout(actions);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The lambda owns the callback as long as the connection lives. While the dialog stays open, a
  // further click runs it again; with an empty callback the click does nothing.
  connect(_delete, &QPushButton::clicked, this, [this, onConfirm = std::move(onConfirm)] {
    if (onConfirm) onConfirm(this);
  });
}

}  // namespace ovk
