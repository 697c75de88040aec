/*
 * Shows a failed download's message with a retry and a cancel button. The widgets are built once;
 * afterwards the owner calls setState() to change the message and the busy flag. Clicks leave
 * through the two std::function members, which the owner sets, and the busy flag is tested at the
 * moment of the click.
 */
#include "ui/student/shared/components/downloads/download_error_widget.h"

#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk {

DownloadErrorWidget::DownloadErrorWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("downloadError"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(theme::iconPixmap(QStringLiteral("feedback"), theme::color(theme::kAmber), 40));
  _message = new QLabel(this);
  _message->setObjectName(QStringLiteral("message"));
  // Without this QLabel would guess the format, and a message containing markup would be rendered
  // instead of shown as written.
  _message->setTextFormat(Qt::PlainText);
  _message->setWordWrap(true);
  _message->setAlignment(Qt::AlignCenter);
  _message->setFont(theme::font(theme::text::kAlert));
  _message->setStyleSheet(theme::textSheet(theme::kAmber));
  column->addWidget(icon);
  column->addWidget(_message);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  _retry = new ActionButton(QStringLiteral("Retry"), theme::kWhite, theme::kNavy, theme::kDialogButtonHeight,
                            theme::kDialogButtonFontSize, this);
  _retry->setObjectName(QStringLiteral("retry"));
  _cancel = new QPushButton(QStringLiteral("Cancel"), this);
  _cancel->setObjectName(QStringLiteral("cancel"));
  _cancel->setFont(theme::font(theme::text::kTextButton));
  _cancel->setStyleSheet(theme::textButtonSheet(theme::kWhite, theme::kWhitePress));
  _cancel->setCursor(Qt::PointingHandCursor);
  row->addWidget(_retry);
  row->addWidget(_cancel);
  column->addLayout(row);
  connect(_retry, &BusyButton::triggered, this, [this] {
    // An unset callback is skipped, because calling an empty std::function throws.
    if (!_busy && onRetry) onRetry();
  });
  connect(_cancel, &QPushButton::clicked, this, [this] {
    if (!_busy && onCancel) onCancel();
  });
}

// The owner calls this at the start of a retry as well, with the previous error, so the old
// message stays readable beside the spinner.
void DownloadErrorWidget::setState(bool busy, const DownloadError& error) {
  _busy = busy;
  _retry->setLoading(busy);
  _message->setText(error.message);
}

}  // namespace ovk
