#pragma once

// Waits until every request the devserver has taken in since a point has had
// its answer taken in by the app's HTTP client, and handled. A test that holds
// an answer back (a stalled reply), releases it and asserts that it changed
// nothing waits here instead of waiting a fixed time.

#include "dev_server.h"

#include <QMetaObject>

#include <chrono>
#include <cstddef>
#include <string>

namespace ovk::test {

// A JSON answer the devserver holds, its head sent and its body not, until
// `DevServer::releaseStalls()`.
dev::Reply heldAnswer(std::string body, int status = 200);

class AnswersTakenIn {
 public:
  explicit AnswersTakenIn(const dev::DevServer& server);  // counts from now on
  ~AnswersTakenIn();
  AnswersTakenIn(const AnswersTakenIn&) = delete;
  AnswersTakenIn& operator=(const AnswersTakenIn&) = delete;

  // Runs the event loop until the client has had an answer (whole, failed or
  // cancelled) for each request the server has recorded since the count
  // began, but the `stillHeld` answers the server is holding.
  [[nodiscard]] bool waitForAll(std::size_t stillHeld = 0,
                                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  const dev::DevServer& _server;
  std::size_t _requestsBefore = 0;
  std::size_t _answers = 0;
  QMetaObject::Connection _finished;
};

}  // namespace ovk::test
