#include "support/answers.h"

#include "core/platform/downloads/download_thread.h"
#include "core/platform/http/http_client.h"
#include "core/platform/scope/app_env.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>

namespace ovk::test {

dev::Reply heldAnswer(std::string body, int status) {
  dev::Reply reply = dev::Reply::json(status, std::move(body));
  reply.fault = dev::Reply::Fault::StallBody;
  reply.faultAfter = 0;
  return reply;
}

bool releaseHeld(dev::DevServer& server, std::size_t count) {
  if (!spinUntil([&] { return server.heldReplies() >= count; })) return false;
  server.releaseStalls();
  return true;
}

void settlePosted() {
  for (int pass = 0; pass < 10; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

bool waitForWorkers() {
  QThreadPool* pool = QThreadPool::globalInstance();
  // What a finished task posts back may start the next one.
  do {
    if (!spinUntil([&] { return pool->activeThreadCount() == 0; })) return false;
    settlePosted();
  } while (pool->activeThreadCount() != 0);
  return true;
}

std::size_t requestsOpen() {
  // The manager is the parent of every reply it makes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return static_cast<std::size_t>(AppEnv::get<http::HttpClient>()
                                      .manager()
                                      .findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)
                                      .size());
}

std::size_t transfersOpen() {
  downloads::DownloadThread* thread = downloads::DownloadThread::get();
  if (!thread) return 0;
  std::size_t open = 0;
  downloads::DownloadThread::runAndWait(thread->root(), [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // replies let go
    open = static_cast<std::size_t>(
        thread->manager().findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly).size());
  });
  return open;
}

bool waitForNoRequestOpen() {
  return spinUntil([] { return requestsOpen() == 0; });
}

bool waitUntilQuiet() {
  // An answer taken in may set off more work, and that work more requests.
  do {
    if (!waitForWorkers() || !waitForNoRequestOpen()) return false;
    settlePosted();
  } while (requestsOpen() != 0 || QThreadPool::globalInstance()->activeThreadCount() != 0);
  return true;
}

AnswersTakenIn::AnswersTakenIn(const dev::DevServer& server)
    : _server(server), _requestsBefore(server.requests().size()) {
  // The manager hears of a reply from the reply's own finished signal, whose
  // other receiver resumes the code that awaits it in the same emission: by
  // the time the event loop returns to the test, both have run.
  _finished = QObject::connect(&AppEnv::get<http::HttpClient>().manager(), &QNetworkAccessManager::finished,
                               [this] { ++_answers; });
}

AnswersTakenIn::~AnswersTakenIn() { QObject::disconnect(_finished); }

bool AnswersTakenIn::allTakenIn(std::size_t stillHeld) const {
  return _answers + stillHeld >= _server.requests().size() - _requestsBefore;
}

bool AnswersTakenIn::waitForAll(std::size_t stillHeld) const {
  return spinUntil([&] { return allTakenIn(stillHeld); });
}

}  // namespace ovk::test
