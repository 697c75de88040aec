#pragma once

#include "core/errors/result_error.h"
#include "core/platform/downloads/download_client.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace ovk {

struct FileModel;
namespace downloads {
class DownloadRequest;
}

// File records of the legacy content tree and their downloads into the
// "files" folder, named by the record's slug (a fresh UUID without one).
class FileService final {
 public:
  Q_DISABLE_COPY_MOVE(FileService)
  // A downloaded copy is kept this long (the record's expiresAt).
  static constexpr qint64 kExpirySeconds = 2592000;

  explicit FileService(SessionAccess session = SessionAccess::standard(),
                       downloads::DownloadClient client = downloads::DownloadClient());

  QCoro::Task<ResultError<std::shared_ptr<FileModel>>> getFile(qint64 fileId) const;
  // Fetches the record, then its file, waiting until the whole file is on
  // disk; sets `localPath` and `expiresAt` of `file` only then.
  QCoro::Task<ResultError<std::shared_ptr<FileModel>>> download(std::shared_ptr<FileModel> file) const;
  // Fetches the record and hands its file to the background download queue;
  // sets `localPath` and `expiresAt` at once.
  QCoro::Task<ResultError<std::shared_ptr<downloads::DownloadRequest>>> isolateDownload(
      std::shared_ptr<FileModel> file) const;

 private:
  struct Target {
    QUrl url;
    QString path;
    qint64 size = -1;  // the record's size, -1 when it gives none
  };
  // Steps shared by both downloads: the record, its URL and the local path.
  static QCoro::Task<ResultError<Target>> prepare(SessionAccess session, std::shared_ptr<FileModel> file);

  SessionAccess _session;
  downloads::DownloadClient _client;
};

}  // namespace ovk
