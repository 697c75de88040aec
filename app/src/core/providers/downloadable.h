#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace ovk {

struct FileModel;
namespace downloads {
class DownloadRequest;
}

// One file of a legacy-flow download queue. Shared by the queue's list and
// the rows that show it; the queue changes it in place and notifies.
struct Downloadable {
  QString name;
  qint64 fileId = 0;
  QString slug;
  qint64 size = 0;
  std::optional<QString> error;
  std::optional<bool> status;  // none pending, true downloaded, false failed or paused
  std::shared_ptr<FileModel> file;
  std::shared_ptr<downloads::DownloadRequest> request;
  // Counts the enqueues started for the item, so an answer that a newer
  // attempt overtook is dropped.
  int attempt = 0;

  // An item for `file` labelled `name` (0, empty and 0 where the record has none).
  static std::shared_ptr<Downloadable> of(QString name, std::shared_ptr<FileModel> file);
};

}  // namespace ovk
