// Requests from the application's HTTP stack (one QNetworkAccessManager,
// co_await) reach the devserver as sent, and its faults come back as errors.
#include "support/dev_server_fixture.h"
#include "support/test_env.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace ovk::test {
namespace {

using ovk::dev::Reply;

struct Outcome {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;  // 0 = no HTTP status received
  QByteArray body;
};

// Sends one request and waits for it; `stopAtHead` aborts the reply once its
// head has come (a stalled body never ends by itself).
QCoro::Task<Outcome> send(QNetworkAccessManager* nam, QNetworkRequest request, QByteArray method,
                          QByteArray body, bool stopAtHead = false) {
  std::unique_ptr<QNetworkReply> reply(nam->sendCustomRequest(request, method, body));
  if (stopAtHead) {
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), &QNetworkReply::abort,
                     Qt::QueuedConnection);
  }
  co_await reply.get();
  Outcome outcome{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), {}};
  if (reply->isOpen()) outcome.body = reply->readAll();
  co_return outcome;
}

class FoundationRequest : public DevServerTest {
 protected:
  QNetworkRequest request(const QString& pathAndQuery) const {
    return QNetworkRequest(QUrl(baseUrl() + pathAndQuery));
  }
  QNetworkAccessManager nam;
};

TEST_F(FoundationRequest, ReachesTheServerAsSent) {
  server.script("POST", "/api/echo/:id", Reply::json(201, R"({"ok":true})"));
  QNetworkRequest req = request(QStringLiteral("/api/echo/a%2Fb?q=a%2Bb&n=1"));
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  req.setRawHeader("Authorization", "Bearer t0k");

  auto outcome = await(send(&nam, req, "POST", R"({"name":"Amani"})"));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error, QNetworkReply::NoError);
  EXPECT_EQ(outcome->status, 201);
  EXPECT_EQ(outcome->body, QByteArrayLiteral(R"({"ok":true})"));

  const auto recorded = server.lastRequest("/api/echo/a%2Fb");
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->method, "POST");
  EXPECT_EQ(recorded->param("id"), "a/b");
  EXPECT_EQ(recorded->query, "q=a%2Bb&n=1");
  EXPECT_EQ(recorded->header("authorization"), "Bearer t0k");
  EXPECT_EQ(recorded->header("Content-Type"), "application/json");
  EXPECT_EQ(recorded->body, R"({"name":"Amani"})");
}

TEST_F(FoundationRequest, FaultsComeOutAsErrorsNotHangs) {
  struct Case {
    const char* path;
    Reply::Fault fault;
    bool statusSeen;  // whether the status line reached the client before the fault
  } cases[] = {
      {"/fault/drop", Reply::Fault::DropConnection, false},
      {"/fault/cut", Reply::Fault::CutBody, true},
      {"/fault/stall", Reply::Fault::StallBody, true},
  };
  for (const auto& c : cases) {
    Reply reply = Reply::text(200, std::string(4096, 'x'));
    reply.fault = c.fault;
    reply.faultAfter = 100;
    // Every request: the client may send a GET again on a fresh connection.
    server.script("GET", c.path, reply);
    auto outcome = await(
        send(&nam, request(QString::fromLatin1(c.path)), "GET", {}, c.fault == Reply::Fault::StallBody));
    ASSERT_TRUE(outcome) << c.path;
    EXPECT_NE(outcome->error, QNetworkReply::NoError) << c.path;
    EXPECT_EQ(outcome->status != 0, c.statusSeen) << c.path;
    EXPECT_TRUE(server.lastRequest(c.path)) << c.path;
  }
}

}  // namespace
}  // namespace ovk::test
