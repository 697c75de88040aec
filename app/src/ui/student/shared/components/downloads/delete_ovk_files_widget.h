#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace ovk {

class ActionButton;

// Shown when a download does not fit on the disk: it says which disk and how
// much has to be freed, with "Try Again", "Cancel" and, where the owner asks
// for it, a button that opens the owner's sheet for deleting downloaded
// lesson files. It decides nothing itself: the owner passes `busy`, the
// figures and the actions, and no button acts while busy.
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
