#pragma once

#include "core/models/lookups/lesson_media.h"
#include "core/services/offline_media/download_job.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace ovk {

// Downloads one medium of a lesson into a profile's offline cache, with
// pause, resume (by range, from the bytes kept) and a low-disk stop. One job
// per (profile, medium) for the life of the process.
class LessonDownloadJob final : public DownloadJob, public std::enable_shared_from_this<LessonDownloadJob> {
  Q_OBJECT
 public:
  static std::shared_ptr<LessonDownloadJob> getOrCreate(const LessonMedia& media, const QString& profileId);

  const QString profileId;
  const LessonMedia media;

  qint64 receivedBytes = 0;
  qint64 totalBytes = 0;

 private:
  LessonDownloadJob(LessonMedia media, QString profileId);
  QCoro::Task<void> init() override;
  QCoro::Task<void> transfer() override;
  std::shared_ptr<DownloadJob> self() override { return shared_from_this(); }
};

}  // namespace ovk
