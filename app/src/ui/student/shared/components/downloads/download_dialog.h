#pragma once

#include "core/providers/download_queue_provider.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ovk {

class AppScope;
class DeleteOvkFilesWidget;
class DownloadErrorWidget;
class QueueProgressScreen;
namespace persisted {
struct Lesson;
}

// The frame of the legacy flow's download dialogs: a navy box with rounded
// corners centred over the window (its top stays as it grows), modal;
// neither a click outside nor Escape closes it, only its body does.
class DownloadDialog final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadDialog)

 public:
  // Shows `body` (which closes the dialog by its closeRequested) over `anchor`'s window.
  template <typename Body>
  static DownloadDialog* open(Body* body, QWidget* anchor, int maxHeight = -1, int width = kWidth) {
    auto* dialog = new DownloadDialog(body, anchor, maxHeight, width);
    connect(body, &Body::closeRequested, dialog, &QDialog::close);
    dialog->showCentred();
    return dialog;
  }
  static constexpr int kWidth = 600;
  QWidget* body() const { return _body; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DownloadDialog(QWidget* body, QWidget* anchor, int maxHeight, int width);
  void showCentred();

  QWidget* _body;
};

// The body of a subject's or a lesson's download dialog: one attempt after
// its first frame (and again from "Retry" and "Try Again", never while one
// runs) hands the files to the queue, then shows the queue's progress
// screen, the error view or the low-disk prompt.
class DownloadAttemptWidget : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadAttemptWidget)

 public:
  enum class View { Waiting, Download, Error, Delete };
  View view() const { return _view; }
  bool busy() const { return _busy; }
  int attempts() const { return _attempts; }
  const std::optional<DownloadError>& error() const { return _error; }
  QWidget* content() const { return _content; }
  // Starts an attempt unless one is running.
  void process();

 Q_SIGNALS:
  void closeRequested();

 protected:
  DownloadAttemptWidget(AppScope& scope, QString failurePrefix, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  // Hands the files to the queue.
  virtual QCoro::Task<DownloadAnswer> add() = 0;
  virtual QueueProgressScreen* makeProgressScreen() = 0;

  QPointer<AppScope> _scope;

 private:
  QCoro::Task<void> attempt();
  void take(const DownloadAnswer& answer);
  void sync();

  QString _failurePrefix;
  bool _started = false;
  bool _hasLocalFiles = false;
  View _view = View::Waiting;
  std::optional<DownloadError> _error;
  std::optional<QVariantMap> _extras;
  bool _busy = false;
  int _attempts = 0;
  QWidget* _content = nullptr;
  std::optional<View> _shown;  // the view _content was made for
};

class BackgroundDownloadWidget final : public DownloadAttemptWidget {
  Q_OBJECT
 public:
  BackgroundDownloadWidget(AppScope& scope, qint64 classId, qint64 subjectId, QWidget* parent = nullptr);

 protected:
  QCoro::Task<DownloadAnswer> add() override;
  QueueProgressScreen* makeProgressScreen() override;

 private:
  qint64 _classId;
  qint64 _subjectId;
};

class LessonDownloadWidget final : public DownloadAttemptWidget {
  Q_OBJECT
 public:
  LessonDownloadWidget(AppScope& scope, std::shared_ptr<persisted::Lesson> lesson, QWidget* parent = nullptr);

 protected:
  QCoro::Task<DownloadAnswer> add() override;
  QueueProgressScreen* makeProgressScreen() override;

 private:
  std::shared_ptr<persisted::Lesson> _lesson;
};

}  // namespace ovk
