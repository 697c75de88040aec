#pragma once

#include "core/student/flows/download_progress_model.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace ovk {

class ActionButton;
class AppScope;
class DownloadProgressWidget;
class DownloadQueueProvider;
class LazyGrid;

// The common base of the subject queue's and the lesson queue's progress
// screens: one status for the whole queue, the pause, retry, hide and close
// buttons and, once the user asks for details, a row for each queued file
// (a row exists only while near the visible part of the list). It redraws
// on the event loop's next turn after its queue notifies; the dialog holding
// it closes on closeRequested.
class QueueProgressScreen : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(QueueProgressScreen)

 public:
  bool detailsShown() const { return _showDetails; }
  const student::ProgressScreenView& view() const { return _view; }
  // The rows made now (those near the view), in the queue's order.
  std::vector<DownloadProgressWidget*> rows() const;
  // Draws the queue's current state now.
  void sync();

 Q_SIGNALS:
  void closeRequested();

 protected:
  QueueProgressScreen(AppScope& scope, QWidget* parent);
  virtual DownloadQueueProvider* queue() const = 0;
  virtual bool waitForContent() const = 0;
  // After "Pause" and "Hide"/"Close".
  virtual void hidden() = 0;

  QPointer<AppScope> _scope;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // One queued file while the details are open: how its transfer stands,
  // from its request's events (a request met later starts again from "not started").
  struct Track {
    std::shared_ptr<Downloadable> item;
    student::TransferDisplay display;
    const downloads::DownloadRequest* listening = nullptr;
    QMetaObject::Connection events;
  };
  void scheduleSync();
  void syncRows();
  void listen(std::size_t index);
  QWidget* makeRow(std::size_t index, QWidget* parent);
  void fitDetails();
  void close(bool resetQueue, bool hide);

  student::ProgressScreenView _view;
  bool _showDetails = false;
  bool _syncScheduled = false;
  QVBoxLayout* _statusLayout;
  QWidget* _status = nullptr;
  QPushButton* _details;
  ActionButton* _pause;
  ActionButton* _retry;
  QPushButton* _closeText;
  ActionButton* _closeRaised;
  ActionButton* _cancel;
  LazyGrid* _detailsPanel;
  std::vector<Track> _tracks;
};

// The subject queue's screen.
class ProgressScreen final : public QueueProgressScreen {
  Q_OBJECT
 public:
  explicit ProgressScreen(AppScope& scope, QWidget* parent = nullptr);

 protected:
  DownloadQueueProvider* queue() const override;
  bool waitForContent() const override;
  void hidden() override;
};

// The lesson queue's screen; its rows' retry retries the item in the lesson queue.
class LessonDownloadProgressScreen final : public QueueProgressScreen {
  Q_OBJECT
 public:
  explicit LessonDownloadProgressScreen(AppScope& scope, QWidget* parent = nullptr);

 protected:
  DownloadQueueProvider* queue() const override;
  bool waitForContent() const override { return false; }
  void hidden() override;
};

}  // namespace ovk
