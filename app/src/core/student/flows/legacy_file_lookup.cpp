/*
 * Decides whether a file opens from disk or from the server. A complete local copy ends the lookup
 * before any request; otherwise the record is fetched and its path returned.
 */
#include "core/student/flows/legacy_file_lookup.h"

#include "core/models/file_model.h"
#include "core/services/file_service.h"
#include "core/shared/helpers/file_helper.h"

namespace ovk {

QString somethingWentWrongText() { return QStringLiteral("Something went wrong, please try again later."); }

// The coroutine shares ownership of file while it waits, but holds service by reference, so the
// caller must keep the service alive.
QCoro::Task<ResultError<FileLocation>> lookUpFile(const FileService& service,
                                                  std::shared_ptr<FileModel> file) {
  if (!file) co_return Failed{ErrorModel::titled(somethingWentWrongText(), QString())};
  // Without a slug the helper names a fresh file that never exists.
  if (file->slug && FileHelper::fileModelExistsNow(file->slug, file->size))
    co_return Succeed<FileLocation>{{FileHelper::localPathNow(file->slug), true}};
  auto fetching = service.getFile(file->id.value_or(0));
  ResultError<std::shared_ptr<FileModel>> fetched = co_await std::move(fetching);
  // The request's own error is passed on, not replaced by the general text.
  if (!fetched) co_return fetched.failed();
  const std::shared_ptr<FileModel>& record = fetched.value();
  if (!record || !record->path || record->path->isEmpty())
    co_return Failed{ErrorModel::titled(somethingWentWrongText(), QString())};
  co_return Succeed<FileLocation>{{*record->path, false}};
}

}  // namespace ovk
