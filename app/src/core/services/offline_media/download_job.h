#pragma once

#include "core/platform/downloads/file_transfer.h"
#include "core/platform/scope/app_env.h"
#include "core/platform/scope/notifier.h"
#include "core/session/session_end.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace ovk {

// What the topic and the lesson download jobs share: the flags their
// dialogs read, pause, resume and the retry after a low-disk stop. A job
// runs at most one transfer loop; a pause keeps the current file's bytes and
// a resume continues them by range.
class DownloadJob : public Notifier {
  Q_OBJECT
 public:
  bool preparing = true;
  bool paused = false;
  bool done = false;
  bool alreadyCached = false;
  bool diskLow = false;
  qint64 shortBytes = 0;
  QString diskPath;
  std::optional<QString> error;

  void pause();
  // Ignored once finished or while low on disk; while preparing, or while a
  // pause winds down, it only clears the flags and the running task goes on.
  void resume();
  QCoro::Task<void> retryFromDiskLow();

 protected:
  // The preparation (cache test, disk check) and the transfer loop; each
  // keeps the job alive while it runs.
  virtual QCoro::Task<void> init() = 0;
  virtual QCoro::Task<void> transfer() = 0;
  virtual std::shared_ptr<DownloadJob> self() = 0;
  // Whether the cache's volume lacks `needed` bytes; then the job shows the
  // low-disk state. A volume that cannot be read counts as enough space.
  QCoro::Task<bool> checkDiskSpace(qint64 needed);

  std::shared_ptr<QPointer<downloads::FileTransfer>> _transfer =
      std::make_shared<QPointer<downloads::FileTransfer>>();
  bool _transferring = false;
  // The preparation runs (also after `preparing` is cleared for the disk
  // check): a resume then only clears the flags.
  bool _initRunning = false;
  struct InitRun {
    bool& flag;
    explicit InitRun(bool& f) : flag(f) { flag = true; }
    ~InitRun() { flag = false; }
  };
  bool _prepareAgain = false;  // the list failed or an address was refused
};

// The jobs of one kind by (profile, topic or medium), for the life of the
// session. Held in AppEnv, so that each test starts with none.
template <typename Job>
struct DownloadJobs {
  std::map<std::pair<QString, QString>, std::shared_ptr<Job>> byKey;

  // Stops every job (what it received stays for a resume) and forgets them.
  void forgetAll() {
    for (auto& entry : byKey) entry.second->pause();
    byKey.clear();
  }
};

// An ended session takes its jobs with it, so the next one starts clean:
// no failure or state of the old session shows in its dialogs.
template <typename Job>
struct AppEnvFactory<DownloadJobs<Job>> {
  static std::shared_ptr<DownloadJobs<Job>> make() {
    auto jobs = std::make_shared<DownloadJobs<Job>>();
    const auto ended = AppEnv::shared<SessionEnd>();
    QObject::connect(ended.get(), &SessionEnd::ended, ended.get(),
                     [weak = std::weak_ptr<DownloadJobs<Job>>(jobs)] {
                       if (auto live = weak.lock()) live->forgetAll();
                     });
    return jobs;
  }
};

}  // namespace ovk
