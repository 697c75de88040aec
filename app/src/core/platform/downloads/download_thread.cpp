#include "core/platform/downloads/download_thread.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>
#include <QThreadPool>

namespace ovk::downloads {
namespace {

enum class Phase { NotStarted, Running, Ended };
Phase phase = Phase::NotStarted;  // UI thread only
DownloadThread* instance = nullptr;

}  // namespace

DownloadThread* DownloadThread::get() {
  if (phase == Phase::NotStarted && QCoreApplication::instance()) {
    instance = new DownloadThread();
    phase = Phase::Running;
    // Post routines run in the application object's destructor, while its
    // event machinery still works.
    qAddPostRoutine(&DownloadThread::shutdown);
  }
  return phase == Phase::Running ? instance : nullptr;
}

DownloadThread::DownloadThread() : _thread(new QThread()), _root(new QObject()), _commits(new QThreadPool()) {
  _thread->setObjectName(QStringLiteral("ovk-downloads"));
  _commits->setObjectName(QStringLiteral("ovk-download-commits"));
  _commits->setMaxThreadCount(1);
  _root->moveToThread(_thread);
  _thread->start();
  // The manager belongs to the thread it is made on.
  runAndWait(_root, [this] { _manager = new QNetworkAccessManager(_root); });
}

void DownloadThread::shutdown() {
  if (phase != Phase::Running) return;
  phase = Phase::Ended;
  DownloadThread* self = instance;
  // Transfers first (each aborts its reply and settles its file), then the
  // commits they handed over (their answers go to the root, still there, and
  // find no transfer), then the manager.
  runAndWait(self->_root, [self] {
    const QObjectList children = self->_root->children();
    for (QObject* child : children)
      if (child != self->_manager) delete child;
  });
  self->_commits->waitForDone();
  delete self->_commits;
  runAndWait(self->_root, [self] { delete self->_root; });
  self->_thread->quit();
  self->_thread->wait();
  delete self->_thread;
  delete self;
  instance = nullptr;
}

}  // namespace ovk::downloads
