/*
 * Maps a slug to a path in the "files" folder under the support folder, and tests or removes the
 * file there. The coroutines hold no co_await, so their disk work blocks the calling thread.
 */
#include "core/shared/helpers/file_helper.h"

#include "core/platform/files/known_folders.h"
#include "core/platform/files/safe_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace ovk {

QString FileHelper::downloadFolder() {
  return QDir::toNativeSeparators(QDir(KnownFolders::support()).filePath(QStringLiteral("files")));
}

QString FileHelper::localPathNow(const std::optional<QString>& slug) {
  // Without a slug each call makes a new name, so two calls give different paths.
  const QString name = slug ? *slug : QUuid::createUuid().toString(QUuid::WithoutBraces);
  // safeFileName keeps the result one entry inside the folder.
  return pathInside(downloadFolder(), name).value_or(QString());
}

bool FileHelper::fileModelExistsNow(const std::optional<QString>& slug, std::optional<qint64> size) {
  const QFileInfo info(localPathNow(slug));
  // The size is a minimum: for 100, a file of 99 bytes fails and one of 120 passes. No size means
  // 0, which lets an empty file pass.
  return info.isFile() && info.size() >= size.value_or(0);
}

QCoro::Task<QString> FileHelper::localPath(std::optional<QString> slug) { co_return localPathNow(slug); }

QCoro::Task<bool> FileHelper::exists(QString path) { co_return QFileInfo(path).isFile(); }

QCoro::Task<bool> FileHelper::fileModelExists(std::optional<QString> slug, std::optional<qint64> size) {
  co_return fileModelExistsNow(slug, size);
}

QCoro::Task<bool> FileHelper::remove(std::optional<QString> slug) {
  const QString path = localPathNow(slug);
  // A file that is already gone counts as removed.
  if (!QFileInfo(path).isFile()) co_return true;
  co_return QFile::remove(path);
}

QCoro::Task<void> FileHelper::createFolderOnSupportDirectory() {
  createFolder(downloadFolder());
  co_return;
}

QString FileHelper::createFolder(const QString& path) {
  if (!QDir(path).exists()) QDir().mkpath(path);
  return path;
}

}  // namespace ovk
