#pragma once

#include "core/models/lookups/lesson_media.h"
#include "core/models/lookups/topic.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace ovk {

class ActionButton;
class DeleteOvkFilesWidget;
class HeldPlacement;
class LazyGrid;
class ProgressBar;
class DownloadJob;
class LessonDownloadJob;
class TopicDownloadJob;

// What a download dialog shows for its job's state; computed afresh on
// every repaint (the dialog keeps the last one's rows for the file rows it
// makes as they come into view).
struct DownloadDialogView {
  enum class Content { Progress, AlreadyCached, LowDisk };
  enum class Mark { Done, NotStarted, Paused, Error, Restart, Ring };
  struct Row {
    QString label;
    QString status;
    QRgb color = 0;
    Mark mark = Mark::Ring;
    double ring = -1;  // the ring's fraction, -1 turning without end
  };
  Content content = Content::Progress;
  QString title;
  qint64 soFar = 0;
  qint64 expected = 0;
  int percent = 0;
  bool detailsToggle = false;
  bool pauseResume = false;
  QString pauseLabel;  // "Pause" or "Resume"
  QString closeLabel;  // "Close" or "Hide"
  std::vector<Row> rows;

  static DownloadDialogView of(const TopicDownloadJob& job);
  static DownloadDialogView of(const LessonDownloadJob& job);
};

// The panel both download dialogs draw: the already-cached view, the
// low-disk prompt or the progress view with its details. Closing it (a
// button or a click outside) never pauses the job; repaints are coalesced
// to one per event-loop turn.
class DownloadJobDialog : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadJobDialog)

 public:
  bool detailsOpen() const { return _showDetails; }
  // Shows the dialog centred over `parent`'s window, where it stays as it grows
  // and as the window changes, inside the window; a click outside closes it.
  void showOver(QWidget* parent);

 protected:
  // The low-disk prompt's "Delete OVK Media" opens the delete sheet over the
  // stored class tree's files and the profile's cached media.
  DownloadJobDialog(std::shared_ptr<DownloadJob> job, QString profileId, QString cachedMessage,
                    QWidget* parent);
  virtual DownloadDialogView view() const = 0;
  bool event(QEvent* event) override;
  void scheduleRepaint();
  // Draws the job's current state now.
  void repaintNow();

 private:
  // The three views of the panel, one shown at a time.
  QWidget* buildCachedView(QWidget* panel, const QString& cachedMessage);
  QWidget* buildLowDiskView(QWidget* panel, const QString& profileId);
  // The title, the bar with its figures, the controls and the details.
  QWidget* buildProgressView(QWidget* panel);
  // The file rows' scroll area, under the controls.
  QWidget* buildDetailsPanel();
  void syncRows(const DownloadDialogView& v);
  // How high the details may grow below the controls.
  int detailsLimit() const;

  std::shared_ptr<DownloadJob> _job;
  bool _showDetails = false;
  bool _repaintScheduled = false;

  QWidget* _cached;
  DeleteOvkFilesWidget* _lowDisk;
  QWidget* _progress;
  QLabel* _title;
  ProgressBar* _bar;
  QLabel* _bytes;
  QLabel* _percent;
  QLayout* _controls;
  QPushButton* _details;
  ActionButton* _pauseResume;
  ActionButton* _close;
  LazyGrid* _detailsPanel;
  std::vector<DownloadDialogView::Row> _rows;
  HeldPlacement* _placement = nullptr;
};

class TopicDownloadDialog final : public DownloadJobDialog {
  Q_OBJECT
 public:
  TopicDownloadDialog(const QString& profileId, const catalogue::Topic& topic, QWidget* parent = nullptr);
  const std::shared_ptr<TopicDownloadJob>& job() const { return _topicJob; }

 protected:
  DownloadDialogView view() const override;

 private:
  std::shared_ptr<TopicDownloadJob> _topicJob;
};

class LessonDownloadDialog final : public DownloadJobDialog {
  Q_OBJECT
 public:
  LessonDownloadDialog(const QString& profileId, const LessonMedia& media, QWidget* parent = nullptr);
  const std::shared_ptr<LessonDownloadJob>& job() const { return _lessonJob; }

 protected:
  DownloadDialogView view() const override;

 private:
  std::shared_ptr<LessonDownloadJob> _lessonJob;
};

}  // namespace ovk
