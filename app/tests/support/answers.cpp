#include "support/answers.h"

#include "platform/http/http_client.h"
#include "platform/scope/app_env.h"
#include "support/test_env.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace ovk::test {

dev::Reply heldAnswer(std::string body, int status) {
  dev::Reply reply = dev::Reply::json(status, std::move(body));
  reply.fault = dev::Reply::Fault::StallBody;
  reply.faultAfter = 0;
  return reply;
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

bool AnswersTakenIn::waitForAll(std::size_t stillHeld, std::chrono::milliseconds limit) const {
  return spinUntil([&] { return _answers + stillHeld >= _server.requests().size() - _requestsBefore; },
                   limit);
}

}  // namespace ovk::test
