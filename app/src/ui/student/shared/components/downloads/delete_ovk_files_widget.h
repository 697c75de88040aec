#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace ovk {

class ActionButton;

// The low-disk prompt: names the disk and the shortfall, offers to try
// again and to delete downloaded lesson files. Holds no state of its own;
// its owner sets `busy` and the actions.
class DeleteOvkFilesWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteOvkFilesWidget)

 public:
  explicit DeleteOvkFilesWidget(QWidget* parent = nullptr);

  void setState(bool busy, qint64 spaceNeeded, const QString& disk, bool showDelete);
  std::function<void()> onTryAgain;
  std::function<void()> onCancel;
  // Opens the delete sheet; the owner supplies it.
  std::function<void(qint64 spaceNeeded)> onDelete;

  // The prompt's message for a disk and a shortfall.
  static QString message(const QString& disk, qint64 spaceNeeded);

 private:
  QLabel* _message;
  ActionButton* _tryAgain;
  ActionButton* _delete;
  bool _busy = false;
  qint64 _spaceNeeded = 0;
};

}  // namespace ovk
