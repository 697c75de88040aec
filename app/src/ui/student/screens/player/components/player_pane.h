#pragma once

#include "core/models/lookups/lookups.h"
#include "core/student/flows/media_messages.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace ovk {
class ElidedLabel;
}  // namespace ovk

namespace ovk::student {

class BookmarkButton;
class BottomNav;
class MediaRenderer;

// What the screen hands its pane on every rebuild.
struct PaneState {
  catalogue::Lesson lesson;
  std::optional<LessonMedia> primaryMedia;
  MediaKind kind = MediaKind::none;
  bool loadingLessons = false;
  std::optional<catalogue::Lesson> prevLesson;
  std::optional<catalogue::Lesson> nextLesson;
  std::function<void()> onPrev;  // empty when there is nowhere to go back to
  std::function<void()> onNext;
  bool bookmarked = false;
  bool bookmarkBusy = false;
};

// Opens the lesson download dialog for one medium over `anchor` (a click
// outside closes it); one dialog at a time per opener.
void openLessonDownload(QPointer<LessonDownloadDialog>& open, const QString& profileId,
                        const LessonMedia& media, QWidget* anchor);

// The player's pane for every kind but read-along: a top bar (back, the
// kind's badge and caption over the lesson's name, "Download lesson",
// bookmark), the medium in the web-view renderer (a spinner while the
// topic's lessons load) and the bottom navigation.
class PlayerPane final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PlayerPane)

 public:
  PlayerPane(QString profileId, std::function<void()> onBack, std::function<void()> onToggleBookmark,
             MediaProgressCallback onProgress, QWidget* parent = nullptr);

  void set(const PaneState& state);
  // Unloads the renderer's medium while another pane is shown.
  void release();

  // The caption of a kind: "VIDEO LESSON", "AUDIO LESSON", "READ NOTES" or "LESSON".
  static QString captionOf(MediaKind kind);

  QLabel* caption() const { return _caption; }
  QToolButton* downloadButton() const { return _download; }
  BookmarkButton* bookmark() const { return _bookmark; }
  BottomNav* bottomNav() const { return _nav; }
  MediaRenderer* renderer() const { return _renderer; }
  LessonDownloadDialog* downloadDialog() const { return _dialog; }

 private:
  QString _profileId;
  MediaProgressCallback _onProgress;
  std::optional<LessonMedia> _media;
  QLabel* _badge;
  QLabel* _caption;
  ElidedLabel* _title;
  QToolButton* _download;
  BookmarkButton* _bookmark;
  QStackedLayout* _body;
  QWidget* _loader;
  MediaRenderer* _renderer;
  BottomNav* _nav;
  QPointer<LessonDownloadDialog> _dialog;
};

}  // namespace ovk::student
