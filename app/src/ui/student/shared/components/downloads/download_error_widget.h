#pragma once

#include "core/providers/download_error.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace ovk {

class ActionButton;

// The download dialogs' error view: the amber feedback mark and message,
// "Retry" (its spinner while busy) and "Cancel"; neither acts while busy.
class DownloadErrorWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadErrorWidget)

 public:
  explicit DownloadErrorWidget(QWidget* parent = nullptr);

  void setState(bool busy, const DownloadError& error);
  std::function<void()> onRetry;
  std::function<void()> onCancel;

 private:
  bool _busy = false;
  QLabel* _message;
  ActionButton* _retry;
  QPushButton* _cancel;
};

}  // namespace ovk
