/*
 * Shows the low-disk prompt and forwards its three buttons to callbacks set by the owner. The
 * owner drives it through setState, which stores the busy flag and the shortfall and rewrites the
 * message. The button handlers read that stored state at the moment of the press, so setState
 * should run before the prompt is shown; until then the message is empty.
 */
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"

#include "core/shared/helpers/number_extension.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk {

QString DeleteOvkFilesWidget::message(const QString& disk, qint64 spaceNeeded) {
  return QStringLiteral("There is not enough space available on the disk(") + disk +
         QStringLiteral("). Free up ") + FileFormatter::shortSize(spaceNeeded) +
         QStringLiteral(" to proceed.");
}

DeleteOvkFilesWidget::DeleteOvkFilesWidget(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Low disk space"), this);
  title->setFont(theme::font(theme::text::kDialogTitle));
  title->setStyleSheet(theme::textSheet(theme::kWhite));
  column->addWidget(title);
  _message = new QLabel(this);
  _message->setTextFormat(Qt::PlainText);  // the folder path is shown as it reads
  _message->setObjectName(QStringLiteral("lowDiskMessage"));
  _message->setWordWrap(true);
  _message->setFont(theme::font(theme::text::kList));
  _message->setStyleSheet(theme::textSheet(theme::kWhite));
  column->addWidget(_message);

  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  row->addStretch(1);
  _tryAgain = new ActionButton(QStringLiteral("Try Again"), theme::kWhite, theme::kNavy,
                               theme::kDialogButtonHeight, theme::kDialogButtonFontSize, this);
  _delete = new ActionButton(QStringLiteral("Delete OVK Media"), theme::kWhite, theme::kNavy,
                             theme::kDialogButtonHeight, theme::kDialogButtonFontSize, this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setFont(theme::font(theme::text::kTextButton));
  cancel->setStyleSheet(theme::textButtonSheet(theme::kWhite, theme::kWhitePress));
  row->addWidget(_tryAgain);
  row->addWidget(_delete);
  row->addWidget(cancel);
  column->addLayout(row);

  // The three handlers check _busy themselves, so the block also holds for Cancel, whose look does
  // not change while busy. A callback that is not set makes its button do nothing.
  connect(_tryAgain, &BusyButton::triggered, this, [this] {
    if (!_busy && onTryAgain) onTryAgain();
  });
  connect(_delete, &BusyButton::triggered, this, [this] {
    // Passes the shortfall from the last setState, the same figure that the message shows.
    if (!_busy && onDelete) onDelete(_spaceNeeded);
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (!_busy && onCancel) onCancel();
  });
}

// Replaces the whole state at once, so the owner must pass the current disk and figure even when
// only busy changes. Just "Try Again" shows the loading state, and a hidden delete button gives up
// its place in the row.
void DeleteOvkFilesWidget::setState(bool busy, qint64 spaceNeeded, const QString& disk, bool showDelete) {
  _busy = busy;
  _spaceNeeded = spaceNeeded;
  _message->setText(message(disk, spaceNeeded));
  _tryAgain->setLoading(busy);
  _delete->setVisible(showDelete);
}

}  // namespace ovk
