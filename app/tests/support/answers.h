#pragma once

// The points a test waits for instead of a fixed time: posted events
// handled, the worker pool idle, the app's requests answered. A test that
// holds an answer back (a stalled reply), releases it and asserts that it
// changed nothing waits until every answer was taken in.

#include "dev_server.h"

#include <QMetaObject>

#include <chrono>
#include <cstddef>
#include <string>

namespace ovk::test {

// A JSON answer the devserver holds, its head sent and its body not, until
// `DevServer::releaseStalls()`.
dev::Reply heldAnswer(std::string body, int status = 200);

// Runs the event loop until the server holds `count` stalled replies, then
// releases them: a release made before a held request reached the server
// would leave that one held. False if it gave up.
[[nodiscard]] bool releaseHeld(dev::DevServer& server, std::size_t count = 1);

// Handles the events posted so far and those they post in turn (queued
// calls, coalesced layouts, one level a pass, and deferred deletions), without
// waiting for any that are still to come.
void settlePosted();

// Runs the event loop until the shared worker pool is idle and what its work
// posted back has been handled: the point after which work sent off the UI
// thread has had its effect. False if it gave up (kGiveUp).
[[nodiscard]] bool waitForWorkers();

// How many requests the app's HTTP client holds now: sent, their replies not
// yet let go (a let-go reply is deleted later; those are counted out).
std::size_t requestsOpen();

// How many transfers the download thread holds open, asked once the calls
// queued to it so far have run (0 when it has not started).
std::size_t transfersOpen();

// Runs the event loop until the app's HTTP client holds no request any more
// (each answered, failed or cancelled, and let go): by then the server has
// recorded every request the app made. A test that asserts that a request
// was not sent waits here for the point after which it would have been.
[[nodiscard]] bool waitForNoRequestOpen();

// Runs the event loop until nothing the app has set going is left: the worker
// pool idle, posted events handled and no request open. A request the app
// was about to make has been recorded by the server by then.
[[nodiscard]] bool waitUntilQuiet();

class AnswersTakenIn {
 public:
  explicit AnswersTakenIn(const dev::DevServer& server);  // counts from now on
  ~AnswersTakenIn();
  AnswersTakenIn(const AnswersTakenIn&) = delete;
  AnswersTakenIn& operator=(const AnswersTakenIn&) = delete;

  // Runs the event loop until the client has had an answer (whole, failed or
  // cancelled) for each request the server has recorded since the count
  // began, but the `stillHeld` answers the server is holding.
  [[nodiscard]] bool waitForAll(std::size_t stillHeld = 0) const;
  // The same question, asked once without waiting.
  [[nodiscard]] bool allTakenIn(std::size_t stillHeld = 0) const;

 private:
  const dev::DevServer& _server;
  std::size_t _requestsBefore = 0;
  std::size_t _answers = 0;
  QMetaObject::Connection _finished;
};

}  // namespace ovk::test
