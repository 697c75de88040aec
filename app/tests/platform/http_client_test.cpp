/*
 * Checks the HTTP client against a scripted dev server, looking at the result of each exchange and
 * at the requests the server recorded. Requests name just a path, and the client resolves it
 * against the base URL in ApiConstants, which the fixture points at its own server. That setting
 * is shared, so every test depends on SetUp having replaced it before the first send. The tests
 * script their replies first, then send and wait through the fixture.
 */
#include "platform/http/http_client.h"

#include "constants/api_constants.h"
#include "dev_server.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;
using http::HttpRequest;
using json = nlohmann::ordered_json;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.start(), 0);
    // Must follow start(), so that the address belongs to a server that is already running.
    ApiConstants::setBaseUrlForTests(QString::fromStdString(server.baseUrl()));
  }
  http::HttpResult send(HttpRequest req) {
    auto r = test::await(http::send(std::move(req)));
    // An unfinished request is recorded as a failure, and a substitute result goes back so that
    // the caller's hasResponse() check fails in turn.
    if (!r) ADD_FAILURE() << "request did not finish";
    return r ? *r : http::HttpResult(Failure::other(QStringLiteral("hung")));
  }
  dev::DevServer server;
};

TEST_F(HttpClientTest, SendsJsonHeadersAndBearerOnlyWhenGiven) {
  server.script("POST", "/api/echo", Reply::json(200, R"({"ok":true})"));
  // The last case is a token that is present but empty: it still produces an Authorization header,
  // unlike no token at all.
  const auto cases = {std::optional<QString>{}, std::optional<QString>{QStringLiteral("tok-1")},
                      std::optional<QString>{QString()}};
  for (const auto& token : cases) {
    auto req = HttpRequest::post(QStringLiteral("/api/echo")).json(json{{"a", 1}});
    if (token) req.bearer(*token);
    const auto result = send(req);
    ASSERT_TRUE(result.hasResponse());
    EXPECT_EQ(result.response().status, 200);
    const auto rec = server.lastRequest("/api/echo");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->header("Content-Type"), "application/json");
    EXPECT_EQ(rec->header("Accept"), "application/json");
    EXPECT_EQ(rec->body, R"({"a":1})");
    if (token) {
      // The server's parser trims the trailing space of "Bearer " for an empty token.
      const std::string expected = token->isEmpty() ? "Bearer" : "Bearer " + token->toStdString();
      EXPECT_EQ(rec->header("Authorization"), expected);
    } else {
      EXPECT_FALSE(rec->header("Authorization"));
    }
  }
}

TEST_F(HttpClientTest, BearerFollowsSameOriginRedirectButNeverAnotherOrigin) {
  dev::DevServer other;
  ASSERT_GT(other.start(), 0);
  // The two targets differ in their body, which shows where each redirect was followed to.
  other.script("GET", "/api/target", Reply::json(200, R"({"where":"other"})"));
  server.script("GET", "/api/target", Reply::json(200, R"({"where":"same"})"));
  server.script("GET", "/api/same", Reply{302, "", "text/plain", {{"Location", "/api/target"}}});
  server.script("GET", "/api/away", Reply{307, "", "text/plain", {{"Location", other.baseUrl() + "/api/target"}}});

  auto same = send(HttpRequest::get(QStringLiteral("/api/same")).bearer(QStringLiteral("secret")));
  ASSERT_TRUE(same.hasResponse());
  EXPECT_EQ(same.response().json().value()["where"], "same");
  EXPECT_EQ(server.lastRequest("/api/target")->header("Authorization"), "Bearer secret");

  auto away = send(HttpRequest::get(QStringLiteral("/api/away")).bearer(QStringLiteral("secret")));
  ASSERT_TRUE(away.hasResponse());
  EXPECT_EQ(away.response().json().value()["where"], "other");
  const auto rec = other.lastRequest("/api/target");
  // Shows that the redirect did arrive, so the missing header below means the token was held back.
  ASSERT_TRUE(rec);
  EXPECT_FALSE(rec->header("Authorization"));
}

TEST_F(HttpClientTest, NoReplyBecomesTimeoutOrConnectionFailure) {
  server.script("GET", "/api/slow", Reply{200, "{}", "application/json", {}, 3s});
  server.script("GET", "/api/drop", Reply{200, "{}", "application/json", {}, 0ms, Reply::Fault::DropConnection});
  server.script("GET", "/api/cut", Reply{200, R"({"long":"body"})", "application/json", {}, 0ms,
                                         Reply::Fault::CutBody, 4});

  // 200 ms against a reply delayed by 3 s: the deadline decides, with a code different from that
  // of a broken connection.
  auto slow = send(HttpRequest::get(QStringLiteral("/api/slow")).timeout(200ms));
  ASSERT_FALSE(slow.hasResponse());
  EXPECT_EQ(slow.failureModel().code, 10060);

  // A body that breaks off is treated like a connection dropped before the reply: neither yields a
  // partial response.
  for (const char* path : {"/api/drop", "/api/cut"}) {
    SCOPED_TRACE(path);
    auto r = send(HttpRequest::get(QString::fromLatin1(path)));
    ASSERT_FALSE(r.hasResponse());
    EXPECT_EQ(r.failureModel().code, 10057);
  }

  // Saved while the server still runs; the base URL then points at a port where it no longer
  // listens.
  const int port = server.port();
  server.stop();
  ApiConstants::setBaseUrlForTests(QStringLiteral("http://127.0.0.1:%1").arg(port));
  auto refused = send(HttpRequest::get(QStringLiteral("/api/x")));
  ASSERT_FALSE(refused.hasResponse());
  EXPECT_EQ(refused.failureModel().code, 10057);
}

TEST_F(HttpClientTest, StatusModelsAndBodyDecoding) {
  server.script("GET", "/api/html", Reply::text(500, "<html>down</html>", "text/html"));
  server.script("GET", "/api/422", Reply::json(422, R"({"errors":{"email":["taken"]}})"));
  // The same word in two encodings: text/plain without a charset reads E9 as Latin-1, and the JSON
  // type reads C3 A9 as UTF-8.
  server.script("GET", "/api/latin", Reply::text(200, "caf\xe9", "text/plain"));
  server.script("GET", "/api/utf8", Reply::text(200, "caf\xc3\xa9", "application/json"));
  server.script("GET", "/api/charset", Reply::text(200, "\"caf\xe9\"", "application/json; charset=ISO-8859-1"));

  const auto html = send(HttpRequest::get(QStringLiteral("/api/html")));
  ASSERT_TRUE(html.hasResponse());
  const auto htmlModel = html.response().statusModel();
  // The HTML body is not JSON, so the format failure's code takes the place of the status 500.
  EXPECT_EQ(htmlModel.code, 10061);
  ASSERT_NE(htmlModel.failure(), nullptr);
  EXPECT_EQ(htmlModel.failure()->kind, Failure::Kind::Format);

  const auto invalid = send(HttpRequest::get(QStringLiteral("/api/422"))).response().statusModel();
  EXPECT_EQ(invalid.code, 422);
  EXPECT_EQ((*invalid.errorsJson())["errors"]["email"][0], "taken");

  const QString cafe = QStringLiteral("caf") + QChar(0xe9);
  EXPECT_EQ(send(HttpRequest::get(QStringLiteral("/api/latin"))).response().text(), cafe);
  EXPECT_EQ(send(HttpRequest::get(QStringLiteral("/api/utf8"))).response().text(), cafe);
  const auto charset = send(HttpRequest::get(QStringLiteral("/api/charset"))).response().json();
  ASSERT_TRUE(charset.succeeded());
  // Both sides are UTF-8, although the reply itself was sent in ISO-8859-1.
  EXPECT_EQ(charset.value(), cafe.toStdString());
}

TEST_F(HttpClientTest, PercentEncodesPathSegmentsAndQueries) {
  server.script("GET", "/api/items/:id", Reply::json(200, "{}"));
  struct Case {
    QString id;
    std::string sentPath;
  };
  // An escaped slash keeps "../a b" within one segment, so the server matches it as a single :id
  // and the dots cannot climb the path.
  const Case cases[] = {
      {QStringLiteral("../a b/?#%+"), "/api/items/..%2Fa%20b%2F%3F%23%25%2B"},
      {QStringLiteral("caf") + QChar(0xe9), "/api/items/caf%C3%A9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentPath);
    // Each round expects exactly one recorded request, so the earlier ones have to go first.
    server.clearRequests();
    send(HttpRequest::get(QStringLiteral("/api/items/") + http::segment(c.id))
             .query(QStringLiteral("q"), QStringLiteral("a+b &c=d")));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, c.sentPath);
    // "+", the space, "&" and "=" arrive as %2B, %20, %26 and %3D, so the value stays in one
    // parameter.
    EXPECT_EQ(reqs[0].query, "q=a%2Bb%20%26c%3Dd");
  }
  // Qt would send "/api/items/.." as "/api": a dot segment is never sent.
  for (const QString id : {QStringLiteral("."), QStringLiteral("..")}) {
    SCOPED_TRACE(id.toStdString());
    server.clearRequests();
    const auto result = send(HttpRequest::get(QStringLiteral("/api/items/") + http::segment(id)));
    EXPECT_FALSE(result.hasResponse());
    // Proves that the id was refused before sending, not turned down by the server.
    EXPECT_TRUE(server.requests().empty());
  }
}

}  // namespace
}  // namespace ovk
