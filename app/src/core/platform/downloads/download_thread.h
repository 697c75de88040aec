#pragma once

#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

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

  // Runs `call` in `context`'s thread (the download thread) and returns once
  // it has run: it sees what the caller wrote before, the caller what it
  // wrote. Never from that thread.
  template <typename Call>
  static void runAndWait(QObject* context, Call&& call) {
    int handover = 0;
    handedOver(&handover);
    QMetaObject::invokeMethod(
        context,
        [&] {
          tookOver(&handover);
          std::forward<Call>(call)();
          handedOver(&handover);
        },
        Qt::BlockingQueuedConnection);
    tookOver(&handover);
  }

  // Qt's locks wait on futexes, which ThreadSanitizer cannot see: what one
  // thread hands to another through them (a blocking call, a pool task) is
  // marked here, handedOver() by the writer before, tookOver() by the reader after.
  static void handedOver([[maybe_unused]] void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(key);
#endif
  }
  static void tookOver([[maybe_unused]] void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(key);
#endif
  }

 private:
  DownloadThread();
  static void shutdown();

  QThread* _thread = nullptr;
  QObject* _root = nullptr;
  QNetworkAccessManager* _manager = nullptr;
  QThreadPool* _commits = nullptr;
};

}  // namespace ovk::downloads
