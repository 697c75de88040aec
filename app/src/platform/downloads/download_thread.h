#pragma once

#include <QObject>

class QNetworkAccessManager;
class QThread;
class QThreadPool;

namespace ovk::downloads {

// The one thread that moves downloaded bytes: its own network manager, the
// replies and the file writes live there, so the UI thread handles only
// coalesced progress and outcomes. Started on first use; it ends (its
// transfers stopped, their partial files kept or dropped as each says) while
// the application object is destroyed, before the object is gone. A complete
// file is synced, checked and named on a second thread (commits()), one
// file after another in the order they completed, so that the wait for the
// disk never holds up the bytes of the other transfers; the commits queued
// before the end run to their end.
class DownloadThread {
 public:
  // The running thread, started on first use; nullptr once it has ended
  // (the application is going) or when there is no application object.
  static DownloadThread* get();

  // An object living on the thread: the parent of its transfers and the
  // context of the calls made there.
  QObject* root() const { return _root; }
  // Used on the thread only.
  QNetworkAccessManager& manager() const { return *_manager; }
  // One worker, first in first out.
  QThreadPool& commits() const { return *_commits; }

 private:
  DownloadThread();
  static void shutdown();

  QThread* _thread = nullptr;
  QObject* _root = nullptr;
  QNetworkAccessManager* _manager = nullptr;
  QThreadPool* _commits = nullptr;
};

}  // namespace ovk::downloads
