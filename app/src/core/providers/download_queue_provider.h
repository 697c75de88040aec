#pragma once

#include "core/errors/error_model.h"
#include "core/platform/scope/notifier.h"
#include "core/providers/download_error.h"
#include "core/providers/downloadable.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

class FileService;
struct FileModel;

// What an addition of files to a queue answers.
struct DownloadAnswer {
  bool accepted = false;
  std::optional<DownloadError> error;
  std::optional<QVariantMap> extras;  // low disk: "spaceNeeded" (qint64) and "disk" (text)
  // A step that could not run at all (the disk's free space unreadable); the
  // dialogs report it with this text.
  std::optional<QString> failure;
};

// What the subject queue and the lesson queue share: the list of items with
// their states, the pause, the retries and the hand-over of each file to
// the background download queue. Transfers are followed with the queue as
// context, so a queue that is gone hears nothing more.
class DownloadQueueProvider : public Notifier {
  Q_OBJECT

 public:
  using Items = std::vector<std::shared_ptr<Downloadable>>;

  ~DownloadQueueProvider() override;

  const Items& items() const { return _items; }
  bool paused() const { return _paused; }
  const std::optional<DownloadError>& error() const { return _error; }
  const std::vector<qint64>& queuedFileIds() const { return _queuedFileIds; }

  // The items that ended without their file (status false: failed or
  // paused), in the queue's order.
  Items failed() const;
  // Some items and none pending.
  bool isDone() const;
  qint64 totalDownloadedSize() const;
  qint64 totalDownloadableSize() const;

  // Makes every failed (or paused) item pending and enqueues it again; a
  // paused transfer continues its partial file. Either retry ends the pause.
  QCoro::Task<void> retryAllFailedDownloads();
  // The first item with this file id becomes pending and is enqueued again
  // (an id no item has changes nothing).
  QCoro::Task<void> retryDownload(qint64 fileId);
  // Pauses the pending items' transfers (their partial files stay) and marks
  // them "Paused"; an enqueue still on its way is paused when it answers.
  void pauseAll();
  // Clears the pause only; paused items wait for a retry.
  void resumeAll();
  virtual void reset();
  // Empties a list whose every item is downloaded; notifies either way.
  void houseKeeping();

  // Not queued since the last reset and not on disk at its full size.
  QCoro::Task<bool> shouldAddTodownloads(std::shared_ptr<FileModel> file) const;
  QCoro::Task<void> downloadFiles(Items newItems);
  QCoro::Task<void> download(std::shared_ptr<Downloadable> item);

 protected:
  explicit DownloadQueueProvider(QObject* parent = nullptr);
  // The end of an addition: the space the new items need against the disk
  // holding the support folder, then every item into the queue.
  QCoro::Task<DownloadAnswer> queueIfSpace(Items newItems);
  // The item for `file` with `label`, unless it should not be added (nullptr).
  QCoro::Task<std::shared_ptr<Downloadable>> newItem(QString label, std::shared_ptr<FileModel> file) const;
  // The text an enqueue failure leaves on its item.
  static QString failureText(const ErrorModel& model);

  std::shared_ptr<const FileService> _fileService;
  bool _paused = false;
  std::optional<DownloadError> _error;
  Items _items;
  std::vector<qint64> _queuedFileIds;

 private:
  void follow(const std::shared_ptr<Downloadable>& item);
};

}  // namespace ovk
