#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ovk {

// The downloaded lesson files of the legacy flow: one plain file per lesson
// in the folder "files" under the support folder, named by its slug. A slug
// passes through safeFileName, so it never names anything outside the folder.
class FileHelper {
 public:
  // The download folder (support folder + "files").
  static QString downloadFolder();
  // The file's path; without a slug a fresh UUID names a file that does not exist.
  static QCoro::Task<QString> localPath(std::optional<QString> slug = std::nullopt);
  // Whether a regular file exists at `path`.
  static QCoro::Task<bool> exists(QString path);
  // True when the file for `slug` exists with at least `size` bytes (absent
  // size counts as 0).
  static QCoro::Task<bool> fileModelExists(std::optional<QString> slug, std::optional<qint64> size);
  // True when no file is there or it was deleted; false when deletion failed.
  static QCoro::Task<bool> remove(std::optional<QString> slug);
  // Creates the download folder (with parents) when missing.
  static QCoro::Task<void> createFolderOnSupportDirectory();
  // Creates `path` (with parents) when missing; gives `path`.
  static QString createFolder(const QString& path);

  // Synchronous forms of the above, for code that is not a coroutine.
  static QString localPathNow(const std::optional<QString>& slug = std::nullopt);
  static bool fileModelExistsNow(const std::optional<QString>& slug, std::optional<qint64> size);
};

}  // namespace ovk
