#pragma once

#include "core/providers/downloadable.h"
#include "core/student/flows/download_progress_model.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace ovk {

class ElidedLabel;
class SpinningRing;

// One queued file of a progress screen: its name, a status line and a
// control, drawn from the item and how its transfer stands (the screen
// follows the requests' events, so a row made later shows what was heard).
class DownloadProgressWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadProgressWidget)

 public:
  DownloadProgressWidget(std::shared_ptr<Downloadable> item, QWidget* parent = nullptr);

  // Run by the retry control with the item's file id.
  std::function<void(qint64 fileId)> onRetry;
  // Reads the item again with how its transfer stands.
  void sync(const student::TransferDisplay& display);
  const std::shared_ptr<Downloadable>& item() const { return _item; }
  const student::DownloadRowView& view() const { return _view; }

 private:
  std::shared_ptr<Downloadable> _item;
  student::DownloadRowView _view;
  ElidedLabel* _status;
  QLabel* _done;
  QToolButton* _retry;
  SpinningRing* _ring;
};

}  // namespace ovk
