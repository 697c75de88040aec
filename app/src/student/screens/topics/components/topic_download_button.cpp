/*
 * A tool button that opens a download dialog for the topic it holds. setTopic changes the topic
 * together with the enabled state, icon and tooltip, so these agree; a click then builds a new
 * dialog from the profile id and that topic.
 */
#include "student/screens/topics/components/topic_download_button.h"

#include "providers/class_provider.h"
#include "shared/components/style/theme.h"
#include "student/shared/components/downloads/delete_files_widget.h"
#include "student/shared/components/downloads/download_job_dialog.h"

#include <memory>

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
  // Starts without a topic: disabled and dimmed until setTopic brings one.
  setTopic(std::nullopt);
}

void TopicDownloadButton::setTopic(std::optional<catalogue::Topic> topic) {
  _topic = std::move(topic);
  const bool enabled = _topic.has_value();
  // The icon is drawn for the device pixel ratio at the time of this call.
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
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog is deleted when it closes, so the action holds a guarded pointer, which turns null
  // then, instead of a raw one. The sheet takes the dialog as its parent and so cannot outlive it.
  QPointer<TopicDownloadDialog> guard = dialog;
  dialog->setDeleteMediaAction([guard](qint64 spaceNeeded) {
    if (!guard) return;
    // The sheet lists the legacy flow's downloads from the stored class tree.
    auto* sheet = new DeleteFilesSheet(std::make_shared<ClassProvider>(), spaceNeeded, guard);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->showOver(guard);
  });
  _dialog = dialog;
  dialog->showOver(this);
}

}  // namespace ovk::student
