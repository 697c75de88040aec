/*
 * Holds a list of download items and moves them between pending, downloaded and failed.
 * queueIfSpace checks the disk and passes new items to downloadFiles, which starts download for
 * each without waiting for it. download asks the file service for a transfer request, and follow
 * turns that request's later events into the item's status. The retries clear the status and go
 * through download again. An item's attempt number and current request tell fresh answers from
 * overtaken ones.
 */
#include "core/providers/download_queue_provider.h"

#include "core/models/file_model.h"
#include "core/platform/downloads/download_queue.h"
#include "core/platform/files/disk_space.h"
#include "core/platform/files/known_folders.h"
#include "core/platform/scope/app_env.h"
#include "core/services/file_service.h"
#include "core/shared/helpers/file_helper.h"

#include <QPointer>

#include <algorithm>

namespace ovk {

// The fields are copied out before the pointer is moved into the item. A null file still gives an
// item, which then carries only the name.
std::shared_ptr<Downloadable> Downloadable::of(QString name, std::shared_ptr<FileModel> file) {
  auto item = std::make_shared<Downloadable>();
  item->name = std::move(name);
  if (file) {
    item->fileId = file->id.value_or(0);
    item->slug = file->slug.value_or(QString());
    item->size = file->size.value_or(0);
  }
  item->file = std::move(file);
  return item;
}

DownloadQueueProvider::DownloadQueueProvider(QObject* parent)
    : Notifier(parent), _fileService(std::make_shared<const FileService>()) {}

DownloadQueueProvider::~DownloadQueueProvider() = default;

// An empty status equals neither true nor false, so pending items are left out here and in
// totalDownloadedSize.
DownloadQueueProvider::Items DownloadQueueProvider::failed() const {
  Items out;
  for (const auto& item : _items)
    if (item->status == false) out.push_back(item);
  return out;
}

// Tests whether a status is set, not its value: one downloaded and one failed item make a finished
// list.
bool DownloadQueueProvider::isDone() const {
  return !_items.empty() &&
         std::none_of(_items.begin(), _items.end(), [](const auto& item) { return !item->status; });
}

qint64 DownloadQueueProvider::totalDownloadedSize() const {
  qint64 total = 0;
  for (const auto& item : _items)
    if (item->status == true) total += item->size;
  return total;
}

qint64 DownloadQueueProvider::totalDownloadableSize() const {
  qint64 total = 0;
  for (const auto& item : _items) total += item->size;
  return total;
}

QCoro::Task<void> DownloadQueueProvider::retryAllFailedDownloads() {
  // Files download again: the queue is no longer paused.
  _paused = false;
  const Items again = failed();
  for (const auto& item : again) {
    item->error.reset();
    // The status is cleared before download starts, because download pauses a request that arrives
    // for an item marked false. The lambda takes the queue and the item as parameters, which live
    // in the coroutine; captures would go with the temporary lambda.
    item->status.reset();
    [](QPointer<DownloadQueueProvider> self, std::shared_ptr<Downloadable> it) -> QCoro::Task<void> {
      if (self) co_await self->download(std::move(it));
    }(this, item);
  }
  notifyListeners();
  co_return;
}

QCoro::Task<void> DownloadQueueProvider::retryDownload(qint64 fileId) {
  const auto it = std::find_if(_items.begin(), _items.end(),
                               [fileId](const auto& item) { return item->fileId == fileId; });
  if (it == _items.end()) co_return;
  const std::shared_ptr<Downloadable> item = *it;
  _paused = false;  // a file downloads again
  item->error.reset();
  item->status.reset();
  notifyListeners();
  // Waits until the transfer is enqueued or refused, not until the file has arrived.
  co_await download(item);
}

void DownloadQueueProvider::pauseAll() {
  _paused = true;
  for (const auto& item : _items) {
    // Finished and failed items keep their status and error text. For the others, the false status
    // set below is also what download checks when a request arrives after the pause.
    if (item->status) continue;
    if (item->request) item->request->pause();
    item->status = false;
    item->error = QStringLiteral("Paused");
  }
  notifyListeners();
}

void DownloadQueueProvider::resumeAll() {
  _paused = false;
  notifyListeners();
}

// The pause flag stays as it is, so an addition after a reset is still refused while paused.
void DownloadQueueProvider::reset() {
  _items.clear();
  _queuedFileIds.clear();
  notifyListeners();
}

// A single failed or pending item keeps the whole list, so it can still be retried. The call to
// reset is virtual, so a subclass clears its own state too.
void DownloadQueueProvider::houseKeeping() {
  if (!_items.empty() &&
      std::all_of(_items.begin(), _items.end(), [](const auto& item) { return item->status == true; }))
    reset();
  notifyListeners();
}

// The file must not be null. A file still in transfer is not on disk at its full size, so the id
// list is what keeps it from being queued a second time.
QCoro::Task<bool> DownloadQueueProvider::shouldAddTodownloads(std::shared_ptr<FileModel> file) const {
  const qint64 id = file->id.value_or(0);
  if (std::find(_queuedFileIds.begin(), _queuedFileIds.end(), id) != _queuedFileIds.end()) co_return false;
  const bool onDisk = co_await FileHelper::fileModelExists(file->slug, file->size);
  co_return !onDisk;
}

QCoro::Task<std::shared_ptr<Downloadable>> DownloadQueueProvider::newItem(
    QString label, std::shared_ptr<FileModel> file) const {
  std::shared_ptr<Downloadable> item;
  if (!file) co_return item;
  const bool add = co_await shouldAddTodownloads(file);
  if (add) item = Downloadable::of(std::move(label), std::move(file));
  co_return item;
}

QCoro::Task<void> DownloadQueueProvider::downloadFiles(Items newItems) {
  for (const auto& item : newItems) {
    _queuedFileIds.push_back(item->fileId);
    [](QPointer<DownloadQueueProvider> self, std::shared_ptr<Downloadable> it) -> QCoro::Task<void> {
      if (self) co_await self->download(std::move(it));
    }(this, item);
    _items.push_back(item);
    notifyListeners();
  }
  co_return;
}

// Takes the first text present: the listed errors, then the message, then the title, else an empty
// string.
QString DownloadQueueProvider::failureText(const ErrorModel& model) {
  if (const QString* text = model.errorsText()) return *text;
  return model.message.value_or(model.title.value_or(QString()));
}

QCoro::Task<void> DownloadQueueProvider::download(std::shared_ptr<Downloadable> item) {
  QPointer<DownloadQueueProvider> self(this);
  const std::shared_ptr<const FileService> files = _fileService;
  // If attempt 1 is still waiting when a retry starts attempt 2, the answer to attempt 1 finds the
  // counter at 2 and is dropped, so it cannot overwrite the newer state.
  const int attempt = ++item->attempt;
  const auto answer = co_await files->isolateDownload(item->file);
  if (!self || item->attempt != attempt) co_return;
  if (!answer) {
    item->error = failureText(answer.failed().error);
    item->status = false;
    notifyListeners();
    co_return;
  }
  item->request = answer.value();
  // Paused while the record was being fetched: the transfer stops at once
  // and keeps what it has for a retry.
  if (item->status == false) item->request->pause();
  follow(item);
}

void DownloadQueueProvider::follow(const std::shared_ptr<Downloadable>& item) {
  // The listener holds the item weakly, so it does not keep an item alive that reset has dropped.
  // The raw request pointer is only compared, never dereferenced.
  const std::weak_ptr<Downloadable> weak = item;
  const downloads::DownloadRequest* request = item->request.get();
  item->request->listen(this, [this, weak, request](const downloads::DownloadEvent& e) {
    const auto it = weak.lock();
    // A retry gave the item another request: this one speaks for it no more.
    if (!it || it->request.get() != request) return;
    if (e.kind == downloads::DownloadEvent::Kind::State && e.state == downloads::DownloadState::Finished) {
      it->status = true;
      notifyListeners();
    } else if (e.kind == downloads::DownloadEvent::Kind::Error) {
      it->error = e.error;
      it->status = false;
      notifyListeners();
    }
  });
}

// New items of 300 and 500 bytes need 800: with 600 free they are refused with spaceNeeded 200,
// the shortfall, while exactly 800 free is enough.
QCoro::Task<DownloadAnswer> DownloadQueueProvider::queueIfSpace(Items newItems) {
  QPointer<DownloadQueueProvider> self(this);
  co_await FileHelper::createFolderOnSupportDirectory();
  qint64 needed = 0;
  for (const auto& item : newItems) needed += item->size;
  // Nothing to fetch needs no disk, so an unreadable one does not stop it.
  if (needed > 0) {
    const std::shared_ptr<DiskSpace> disk = AppEnv::shared<DiskSpace>();
    const auto volume = co_await disk->volumeOf(KnownFolders::support());
    if (!self) co_return DownloadAnswer{};
    if (!volume) {
      DownloadAnswer unreadable;
      unreadable.failure = QStringLiteral("The free space of the disk cannot be read");
      co_return unreadable;
    }
    if (volume->freeBytes < needed) {
      _error = DownloadError::availableSpace();
      DownloadAnswer low{false, _error, QVariantMap{}, std::nullopt};
      low.extras->insert(QStringLiteral("spaceNeeded"), needed - volume->freeBytes);
      low.extras->insert(QStringLiteral("disk"), volume->device);
      co_return low;
    }
  }
  auto& queue = AppEnv::get<downloads::BackgroundDownloadQueue>();
  // Set up by the first addition that finds the shared queue uninitialized; later ones leave it
  // alone.
  if (!queue.isInitialized()) queue.initialize(downloads::BackgroundDownloadQueue::kDefaultSlots);
  co_await downloadFiles(std::move(newItems));
  if (!self) co_return DownloadAnswer{};
  notifyListeners();
  co_return DownloadAnswer{true, std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace ovk
