#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace ovk {

class AppScope;
class BusyButton;

namespace student {
class ClassContentDownloadFlow;
}

// The body of the whole-class download dialog: a heading, a ring of the
// subjects done, and "Retry" and "Close" once something failed or when
// there was nothing to download. Starts after its first frame; closes its
// dialog with the success snack bar once every file is on disk.
class ClassContentDownload final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ClassContentDownload)

 public:
  static constexpr int kWidth = 550;
  static constexpr int kHeight = 325;

  ClassContentDownload(AppScope& scope, qint64 classId, QWidget* parent = nullptr);
  ~ClassContentDownload() override;
  const student::ClassContentDownloadFlow& flow() const { return *_flow; }

 Q_SIGNALS:
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync();
  // The window under the dialog, where the snack bars show.
  QWidget* host();

  student::ClassContentDownloadFlow* _flow;
  bool _started = false;
  QLabel* _heading;
  class ContentRing* _ring;
  BusyButton* _retry;
  BusyButton* _close;
};

}  // namespace ovk
