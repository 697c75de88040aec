#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace ovk {

class AppScope;
namespace persisted {
struct Lesson;
}

// Opens the download dialog of one subject of the legacy flow.
class SubjectDownloadButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SubjectDownloadButton)

 public:
  // `name` goes into the tooltip ("Download <name> Content"); callers pass
  // "Subject" for a subject without a name.
  SubjectDownloadButton(AppScope& scope, const QString& name, qint64 classId, qint64 subjectId,
                        QWidget* parent = nullptr);
};

// Opens the download dialog of one lesson; its icon in `color`.
class LessonDownloadButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LessonDownloadButton)

 public:
  LessonDownloadButton(AppScope& scope, std::shared_ptr<persisted::Lesson> lesson, QRgb color,
                       QWidget* parent = nullptr);
};

// Pauses both download queues, or resumes both while either is paused.
class PauseDownloadsButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PauseDownloadsButton)

 public:
  PauseDownloadsButton(AppScope& scope, QRgb color, QWidget* parent = nullptr);
  bool showsPaused() const { return _paused; }

 private:
  void sync();

  QPointer<AppScope> _scope;
  QRgb _color;
  bool _paused = false;
};

// The app bar's download mark: a thin ring of the subject queue's progress
// over a download icon; it opens the subject queue's progress screen.
class DownloadAppBarButton final : public QAbstractButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadAppBarButton)

 public:
  explicit DownloadAppBarButton(AppScope& scope, QWidget* parent = nullptr);
  double fraction() const { return _fraction; }
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<AppScope> _scope;
  double _fraction = 0;
};

}  // namespace ovk
