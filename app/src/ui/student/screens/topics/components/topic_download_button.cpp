/*
 * Turns an optional topic into the state of one tool button and opens a download dialog for it.
 * setTopic changes the enabled state, icon and tooltip together, and the constructor runs it
 * without a topic, so the button starts out disabled. A click leads to openDialog, which reads the
 * stored topic and keeps the new dialog in a QPointer.
 */
#include "ui/student/screens/topics/components/topic_download_button.h"

#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"

namespace ovk::student {

namespace {

constexpr int kDimmedAlpha = 102;  // 40 %

}  // namespace

TopicDownloadButton::TopicDownloadButton(QString profileId, QWidget* parent)
    : QToolButton(parent), _profileId(std::move(profileId)) {
  setObjectName(QStringLiteral("topic-download"));
  setIconSize(QSize(kIconSize, kIconSize));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(theme::iconButtonSheet(4));
  connect(this, &QToolButton::clicked, this, &TopicDownloadButton::openDialog);
  setTopic(std::nullopt);
}

void TopicDownloadButton::setTopic(std::optional<catalogue::Topic> topic) {
  _topic = std::move(topic);
  const bool enabled = _topic.has_value();
  setEnabled(enabled);
  const QColor color = theme::color(enabled ? theme::kNavy : theme::withAlpha(theme::kNavy, kDimmedAlpha));
  // Both modes carry the same pixmap, so a disabled button keeps the dimmed navy rather than Qt's grey.
  const QPixmap pixmap =
      theme::iconPixmap(QStringLiteral("download_for_offline"), color, kIconSize, devicePixelRatioF());
  QIcon icon;
  icon.addPixmap(pixmap, QIcon::Normal);
  icon.addPixmap(pixmap, QIcon::Disabled);
  setIcon(icon);
  setToolTip(enabled ? QStringLiteral("Download this topic") : QStringLiteral("Pick a topic to download"));
}

void TopicDownloadButton::openDialog() {
  if (!_topic) return;
  auto* dialog = new TopicDownloadDialog(_profileId, *_topic, window());
  // Deletion on close is what turns the QPointer in _dialog null, so dialog() stops returning a
  // dialog that has been closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  _dialog = dialog;
  dialog->showOver(this);
}

}  // namespace ovk::student
