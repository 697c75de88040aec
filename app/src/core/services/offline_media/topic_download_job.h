#pragma once

#include "core/models/lookups/lesson_media.h"
#include "core/models/lookups/topic.h"
#include "core/services/lookups_service.h"
#include "core/services/offline_media/download_job.h"
#include "core/services/offline_media/medium_fetch.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// Downloads every medium of a topic (its own, then its lessons', in the
// server's order) into a profile's offline cache, one file at a time, with
// pause, resume and a low-disk stop. One job per (profile, topic) for the
// life of the process, so a reopened dialog finds it running or finished.
class TopicDownloadJob final : public DownloadJob, public std::enable_shared_from_this<TopicDownloadJob> {
  Q_OBJECT
 public:
  static std::shared_ptr<TopicDownloadJob> getOrCreate(const QString& profileId,
                                                       const catalogue::Topic& topic);

  const QString profileId;
  const catalogue::Topic topic;

  std::vector<LessonMedia> medias;
  int index = 0;
  qint64 totalBytes = 0;
  qint64 doneBytes = 0;
  qint64 currentBytes = 0;
  // The topic has no medium to download: the job ends at once, never saying
  // that anything was downloaded.
  bool nothingToFetch = false;

  int percentage() const;

 private:
  TopicDownloadJob(QString profileId, catalogue::Topic topic);
  QCoro::Task<void> init() override;
  // The download loop, from `index`.
  QCoro::Task<void> transfer() override;
  std::shared_ptr<DownloadJob> self() override { return shared_from_this(); }
  // The expected sizes of medias[first] and those after it.
  qint64 sizeFrom(int first) const;

  // The fetch of medias[at]. Its progress counts only once it is the
  // current file; what it reported before that waits in `held`.
  struct Fetch {
    struct State {
      bool current = false;
      bool received = false;  // every byte is in: being synced and named
      qint64 held = -1;       // -1 when nothing waits
    };
    int at;
    QCoro::Task<offline::MediumFetch::Outcome> task;
    std::shared_ptr<State> state;
  };
  // None when the file has no place in the cache.
  std::optional<Fetch> startFetch(int at);
  // Once the current file's bytes are all in, the next file's transfer runs
  // while the current one is synced and named (one file ahead at most).
  void fetchAhead(int after);

  LookupsService _lookups;
  std::optional<Fetch> _ahead;
};

}  // namespace ovk
