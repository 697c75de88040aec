/*
 * Looks up a file's record on the server, turns it into a URL, a local path and an expected size,
 * then either downloads the file while the caller waits or hands it to the background queue. Both
 * ways go through prepare, which checks the caller's record before a request is sent. The fetched
 * record supplies just the URL and size; the caller's own record supplies the slug and receives
 * the new path and expiry.
 */
#include "core/services/file_service.h"

#include "core/json/iso_date.h"
#include "core/json/json.h"
#include "core/models/file_model.h"
#include "core/platform/clock/clock.h"
#include "core/platform/downloads/download_queue.h"
#include "core/platform/downloads/file_transfer.h"
#include "core/platform/files/safe_name.h"
#include "core/platform/scope/app_env.h"
#include "core/services/service_support.h"
#include "core/shared/helpers/file_helper.h"

#include <QDebug>

namespace ovk {
namespace {

Failed textFailure(const QString& text) { return Failed{ErrorHelper(std::nullopt, text).message()}; }

// Stamps the caller's record with its path and an expiry 30 days ahead: 2592000 seconds is 30
// times 86400.
void markDownloaded(FileModel& file, const QString& path) {
  file.localPath = path;
  // In local time, as stored file records have always carried it.
  file.expiresAt = json::fromQDateTime(Clock::current().toLocalTime().addSecs(FileService::kExpirySeconds));
}

std::shared_ptr<FileModel> fileRecordOf(const json::Json& body) {
  auto record = FileModel::fromJson(json::requireObject(body, "file reply").at("data"));
  // A null record stops here, so a successful getFile carries one that prepare can dereference
  // without a check.
  if (!record) throw json::ParseError("\"data\" is not a file record");
  return record;
}

}  // namespace

FileService::FileService(SessionAccess session, downloads::DownloadClient client)
    : _session(std::move(session)), _client(client) {}

QCoro::Task<ResultError<std::shared_ptr<FileModel>>> FileService::getFile(qint64 fileId) const {
  co_return co_await service::fetch<std::shared_ptr<FileModel>>(
      _session, TokenRule::Stored,
      http::HttpRequest::get(QStringLiteral("/api/files/show/") % QString::number(fileId)),
      service::statusModelRule(), &fileRecordOf);
}

// Static and working on its own copies, so it does not depend on the calling service while the
// request is awaited. Success also tells the callers that file is not null.
QCoro::Task<ResultError<FileService::Target>> FileService::prepare(SessionAccess session,
                                                                   std::shared_ptr<FileModel> file) {
  if (!file || !file->id) co_return Failed{ErrorMessagesEn::unhandledException()};
  // The slug names a file in our folder: one that is not a plain name is
  // refused rather than changed, so it never names another lesson's file.
  if (file->slug && safeFileName(*file->slug) != *file->slug) {
    // The server's name stays in the log; the list shows a sentence.
    qWarning().noquote() << "file" << *file->id
                         << "refused: its name is not a plain file name:" << *file->slug;
    co_return textFailure(downloads::unstorableText());
  }
  // The temporary service lives until the end of this co_await expression, so it outlasts its own
  // request.
  const ResultError<std::shared_ptr<FileModel>> fetched = co_await FileService(session).getFile(*file->id);
  if (!fetched) co_return fetched.failed();
  const QString url = fetched.value()->path.value_or(QString());
  if (url.isEmpty()) co_return textFailure(QStringLiteral("This file is not available for download."));
  // A size of 0 is a record that was never filled in rather than an empty file.
  const qint64 size = fetched.value()->size.value_or(0) > 0 ? *fetched.value()->size : -1;
  co_return Succeed<Target>{{QUrl(url), FileHelper::localPathNow(file->slug), size}};
}

QCoro::Task<ResultError<std::shared_ptr<FileModel>>> FileService::download(
    std::shared_ptr<FileModel> file) const {
  // Copied before the first co_await, so the steps after it need no member of this object.
  const downloads::DownloadClient client = _client;
  const ResultError<Target> target = co_await prepare(_session, file);
  if (!target) co_return target.failed();
  downloads::TransferOptions options;
  options.expectedSize = target.value().size;
  const downloads::TransferOutcome outcome =
      co_await client.download(target.value().url, target.value().path, options);
  if (!outcome.completed()) {
    // A transfer can end incomplete without naming a failure; the fallback text gives the caller a
    // message in that case too.
    co_return Failed{ErrorHelper::failure(
        outcome.failure.value_or(Failure::other(QStringLiteral("The download was stopped"))))};
  }
  markDownloaded(*file, target.value().path);
  co_return Succeed<std::shared_ptr<FileModel>>{std::move(file)};
}

QCoro::Task<ResultError<std::shared_ptr<downloads::DownloadRequest>>> FileService::isolateDownload(
    std::shared_ptr<FileModel> file) const {
  const ResultError<Target> target = co_await prepare(_session, file);
  if (!target) co_return target.failed();
  auto request = AppEnv::get<downloads::BackgroundDownloadQueue>().enqueue(
      target.value().url, target.value().path, target.value().size);
  // Success means queued, not finished: localPath may name a file that is not there yet, and the
  // returned request is the caller's handle on the transfer.
  markDownloaded(*file, target.value().path);
  co_return Succeed<std::shared_ptr<downloads::DownloadRequest>>{std::move(request)};
}

}  // namespace ovk
