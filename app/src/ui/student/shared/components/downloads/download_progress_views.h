#pragma once

#include <QWidget>

class QLabel;

namespace ovk {

// The small views of the legacy download flow; they hold no state.

// A large white spinner above "Please wait".
class DownloadWaitingWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadWaitingWidget)
 public:
  explicit DownloadWaitingWidget(QWidget* parent = nullptr);
};

// A line of white text in the views' title size.
class TextUpdates final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TextUpdates)
 public:
  explicit TextUpdates(const QString& text, QWidget* parent = nullptr);
};

// The title, the fraction bar and "<done> / <total>" beside the percentage.
class DownloadProgress final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadProgress)
 public:
  DownloadProgress(qint64 totalSize, qint64 downloadedSize, bool isDone, bool hasFailed,
                   QWidget* parent = nullptr);

  // 0 unless both sizes are above 0; else rounded, halves away from zero.
  static int percentage(qint64 downloadedSize, qint64 totalSize);
  static QString title(bool isDone, bool hasFailed);
};

}  // namespace ovk
