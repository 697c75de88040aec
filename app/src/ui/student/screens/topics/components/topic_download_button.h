#pragma once

#include "core/models/lookups/topic.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include <QPointer>
#include <QToolButton>

#include <optional>

namespace ovk::student {

// The topic sidebars' download-for-offline button. Without a topic it is
// disabled and dimmed ("Pick a topic to download"); with one a press opens
// the topic's download dialog for the profile, which a click outside
// closes. The dialog's "Delete OVK Media" opens the delete sheet over the
// legacy flow's downloaded files.
class TopicDownloadButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TopicDownloadButton)

 public:
  static constexpr int kIconSize = 26;

  explicit TopicDownloadButton(QString profileId, QWidget* parent = nullptr);

  void setTopic(std::optional<catalogue::Topic> topic);
  // The dialog opened last, while it is open.
  TopicDownloadDialog* dialog() const { return _dialog; }

 private:
  void openDialog();

  QString _profileId;
  std::optional<catalogue::Topic> _topic;
  QPointer<TopicDownloadDialog> _dialog;
};

}  // namespace ovk::student
