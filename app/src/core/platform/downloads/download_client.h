#pragma once

#include "core/platform/downloads/file_transfer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace ovk::downloads {

// Lets a caller stop a download it started (from anywhere on the UI thread).
class CancelToken : public QObject {
  Q_OBJECT
 public:
  void cancel() {
    _cancelled = true;
    Q_EMIT cancelled();
  }
  bool isCancelled() const { return _cancelled; }
 Q_SIGNALS:
  void cancelled();

 private:
  bool _cancelled = false;
};

// The second HTTP client: plain GETs (no token, no API headers) of whole
// files into the file system, with progress and cancellation. Every download
// goes through a temporary file and is complete when it takes its name.
class DownloadClient {
 public:
  using Progress = std::function<void(qint64 received, qint64 total)>;

  // The transfers run on the download thread (DownloadThread); progress and
  // the outcome arrive on the calling (UI) thread.
  DownloadClient() = default;

  QCoro::Task<TransferOutcome> download(QUrl url, QString target, TransferOptions options = {},
                                        Progress onProgress = {},
                                        std::shared_ptr<CancelToken> cancel = {}) const;
};

}  // namespace ovk::downloads
