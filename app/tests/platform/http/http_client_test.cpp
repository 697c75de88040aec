/*
 * Drives the HTTP client against a scripted dev server and checks both the result handed back and
 * the requests the server recorded. A fixture test scripts replies by method and path, then sends
 * through the fixture, which fills in the origin and waits for the outcome. The HttpResponseTest
 * cases build responses by hand and need no server. The limits in http::SendLimits are static, so
 * a test that lowers one relies on the fixture's TearDown to put it back.
 */
#include "core/platform/http/http_client.h"

#include "core/json/json.h"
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
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    ASSERT_GT(server.start(), 0);
    origin = QString::fromStdString(server.baseUrl());
  }
  void TearDown() override {
    // gtest runs TearDown after a failed ASSERT too, so a lowered limit cannot reach the next test
    // even when a test returns early.
    http::SendLimits::defaultTimeLimit = http::kDefaultTimeLimit;
    http::SendLimits::maxReplyBytes = http::kMaxReplyBytes;
  }
  // Sends the request with the origin of `origin`; `withOrigin` false sends it as it is.
  http::HttpResult send(HttpRequest req, bool withOrigin = true) {
    if (withOrigin) req.origin(origin);
    auto r = test::await(http::send(std::move(req)));
    // ASSERT macros need a function returning void, so the failure is recorded without stopping
    // and a stand-alone "hung" failure is returned. The caller's own hasResponse() check then ends
    // the test.
    if (!r) ADD_FAILURE() << "request did not finish";
    return r ? *r : http::HttpResult(Failure::other(QStringLiteral("hung")));
  }
  // gtest builds a new fixture object for each test, so scripted replies and recorded requests do
  // not carry over from one test to the next.
  dev::DevServer server;
  // Held apart from the server so that a test can aim requests at an address where nothing listens
  // any more.
  QString origin;
};

TEST_F(HttpClientTest, SendsJsonHeadersAndBearerOnlyWhenGiven) {
  server.script("POST", "/api/echo", Reply::json(200, R"({"ok":true})"));
  // No token, an ordinary token and an empty one. An empty token still counts as given: the header
  // is sent, with nothing after the scheme.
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
  // Both servers answer the same path with different bodies, so "where" tells which of them the
  // redirect ended at.
  other.script("GET", "/api/target", Reply::json(200, R"({"where":"other"})"));
  server.script("GET", "/api/target", Reply::json(200, R"({"where":"same"})"));
  server.script("GET", "/api/same", Reply{302, "", "text/plain", {{"Location", "/api/target"}}});
  // This Location is absolute and names the second server; the relative one above stays on the
  // first origin.
  server.script("GET", "/api/away",
                Reply{307, "", "text/plain", {{"Location", other.baseUrl() + "/api/target"}}});

  auto same = send(HttpRequest::get(QStringLiteral("/api/same")).bearer(QStringLiteral("secret")));
  ASSERT_TRUE(same.hasResponse());
  EXPECT_EQ(same.response().json().value()["where"], "same");
  EXPECT_EQ(server.lastRequest("/api/target")->header("Authorization"), "Bearer secret");

  auto away = send(HttpRequest::get(QStringLiteral("/api/away")).bearer(QStringLiteral("secret")));
  ASSERT_TRUE(away.hasResponse());
  EXPECT_EQ(away.response().json().value()["where"], "other");
  const auto rec = other.lastRequest("/api/target");
  // The request has to be there before its missing header means anything.
  ASSERT_TRUE(rec);
  EXPECT_FALSE(rec->header("Authorization"));
}

TEST_F(HttpClientTest, NoReplyBecomesTimeoutOrConnectionFailure) {
  // The reply waits 3 s against a request limit of 200 ms, so the deadline ends the exchange long
  // before the reply is due.
  server.script("GET", "/api/slow", Reply{200, "{}", "application/json", {}, 3s});
  server.script("GET", "/api/drop",
                Reply{200, "{}", "application/json", {}, 0ms, Reply::Fault::DropConnection});
  server.script("GET", "/api/cut",
                Reply{200, R"({"long":"body"})", "application/json", {}, 0ms, Reply::Fault::CutBody, 4});

  auto slow = send(HttpRequest::get(QStringLiteral("/api/slow")).timeout(200ms));
  ASSERT_FALSE(slow.hasResponse());
  EXPECT_EQ(slow.failureModel().code, 10060);

  // Losing the connection before the reply and losing it within the body end alike: no response is
  // handed out, although a 200 was scripted for both.
  for (const char* path : {"/api/drop", "/api/cut"}) {
    SCOPED_TRACE(path);
    auto r = send(HttpRequest::get(QString::fromLatin1(path)));
    ASSERT_FALSE(r.hasResponse());
    EXPECT_EQ(r.failureModel().code, 10057);
  }

  // The port is saved before stop(), then used as the origin, so the request goes to a port that
  // the server has just given up.
  const int port = server.port();
  server.stop();
  origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
  auto refused = send(HttpRequest::get(QStringLiteral("/api/x")));
  ASSERT_FALSE(refused.hasResponse());
  EXPECT_EQ(refused.failureModel().code, 10057);
}

TEST_F(HttpClientTest, StatusModelsAndBodyDecoding) {
  server.script("GET", "/api/html", Reply::text(500, "<html>down</html>", "text/html"));
  server.script("GET", "/api/422", Reply::json(422, R"({"errors":{"email":["taken"]}})"));
  // The lone byte E9 is not valid UTF-8. As text/plain without a charset it reads as Latin-1,
  // while the JSON type on the next line is read as UTF-8.
  server.script("GET", "/api/latin", Reply::text(200, "caf\xe9", "text/plain"));
  server.script("GET", "/api/utf8", Reply::text(200, "caf\xc3\xa9", "application/json"));
  server.script("GET", "/api/charset",
                Reply::text(200, "\"caf\xe9\"", "application/json; charset=ISO-8859-1"));

  const auto html = send(HttpRequest::get(QStringLiteral("/api/html")));
  ASSERT_TRUE(html.hasResponse());
  const auto htmlModel = html.response().statusModel();
  // The code is 10061 and not 500, because an HTML body cannot be read as JSON. The 422 below has
  // a JSON body and keeps its status as the code.
  EXPECT_EQ(htmlModel.code, 10061);
  ASSERT_NE(htmlModel.failure(), nullptr);
  EXPECT_EQ(htmlModel.failure()->kind, Failure::Kind::Format);

  const auto invalid = send(HttpRequest::get(QStringLiteral("/api/422"))).response().statusModel();
  EXPECT_EQ(invalid.code, 422);
  // errorsJson() gives the whole reply body, so the lookup starts at the "errors" key.
  EXPECT_EQ((*invalid.errorsJson())["errors"]["email"][0], "taken");

  const QString cafe = QStringLiteral("caf") + QChar(0xe9);
  EXPECT_EQ(send(HttpRequest::get(QStringLiteral("/api/latin"))).response().text(), cafe);
  EXPECT_EQ(send(HttpRequest::get(QStringLiteral("/api/utf8"))).response().text(), cafe);
  const auto charset = send(HttpRequest::get(QStringLiteral("/api/charset"))).response().json();
  ASSERT_TRUE(charset.succeeded());
  // A parsed JSON string holds UTF-8 whatever charset the reply declared, and toStdString() yields
  // UTF-8 as well.
  EXPECT_EQ(charset.value(), cafe.toStdString());
}

TEST_F(HttpClientTest, PercentEncodesPathSegmentsAndQueries) {
  server.script("GET", "/api/items/:id", Reply::json(200, "{}"));
  struct Case {
    QString id;
    std::string sentPath;
  };
  // In the first id the dots and letters stay, "/" becomes %2F, the space %20, and "?", "#", "%"
  // and "+" become %3F, %23, %25 and %2B. The id therefore remains one segment and cannot begin a
  // query or fragment.
  const Case cases[] = {
      {QStringLiteral("../a b/?#%+"), "/api/items/..%2Fa%20b%2F%3F%23%25%2B"},
      {QStringLiteral("caf") + QChar(0xe9), "/api/items/caf%C3%A9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentPath);
    // Leaves only this round's request in the record, which the count of one and the index below
    // depend on.
    server.clearRequests();
    (void)send(HttpRequest::get(QStringLiteral("/api/items/") + http::segment(c.id))
                   .query(QStringLiteral("q"), QStringLiteral("a+b &c=d")));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, c.sentPath);
    // A bare "+" is widely read as a space in a query, and a bare "&" would start another
    // parameter, so both must arrive escaped inside the value of q.
    EXPECT_EQ(reqs[0].query, "q=a%2Bb%20%26c%3Dd");
  }
  // Qt would send "/api/items/.." as "/api": a dot segment is never sent.
  for (const QString& id : {QStringLiteral("."), QStringLiteral("..")}) {
    SCOPED_TRACE(id.toStdString());
    server.clearRequests();
    const auto result = send(HttpRequest::get(QStringLiteral("/api/items/") + http::segment(id)));
    EXPECT_FALSE(result.hasResponse());
    // A failed result alone would not show that nothing was sent; the empty record does.
    EXPECT_TRUE(server.requests().empty());
  }
}

// This layer knows no back end: a path request goes where its origin says,
// and without one it is refused unsent.
TEST_F(HttpClientTest, PathRequestGoesOnlyToItsOrigin) {
  server.script("GET", "/api/x", Reply::json(200, "{}"));
  const auto unaddressed = send(HttpRequest::get(QStringLiteral("/api/x")), false);
  ASSERT_FALSE(unaddressed.hasResponse());
  EXPECT_EQ(unaddressed.failure().kind, Failure::Kind::Other);
  EXPECT_TRUE(server.requests().empty());
  // The same path succeeds once it has an origin, so the missing origin was what got the first
  // request refused.
  EXPECT_EQ(send(HttpRequest::get(QStringLiteral("/api/x"))).response().status, 200);
}

// Gives valid JSON of exactly `depth` levels: nested(3) is "[[[]]]".
std::string nested(int depth) {
  return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// The code and the failure kind must both match. The null check comes before the dereference
// because a model need not carry a failure.
bool isFormatFailure(const ErrorModel& model) {
  return model.code == 10061 && model.failure() != nullptr && model.failure()->kind == Failure::Kind::Format;
}

// A body nested past the limit is refused before a document is built, on
// every path that reads one: 100,000 levels used to overflow the stack.
TEST(HttpResponseTest, RefusesJsonNestedPastTheLimit) {
  struct Case {
    int depth;
    bool parses;
  };
  // The limit is inclusive: kMaxDepth levels still parse and one more is refused.
  const Case cases[] = {
      {100, true}, {ovk::json::kMaxDepth, true}, {ovk::json::kMaxDepth + 1, false}, {100000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const QByteArray body = QByteArray::fromStdString(nested(c.depth));
    const http::HttpResponse ok{200, {{"Content-Type", "application/json"}}, body};
    EXPECT_EQ(ok.json().succeeded(), c.parses);
    if (!c.parses) {
      EXPECT_TRUE(isFormatFailure(ok.json().error()));
    }
    const http::HttpResponse refused{422, {{"Content-Type", "application/json"}}, body};
    const ErrorModel model = refused.statusModel();
    // With a readable body the model keeps 422 as its code; a body refused for its depth replaces
    // the status with the format failure.
    EXPECT_EQ(model.code == 422, c.parses);
    if (!c.parses) {
      EXPECT_TRUE(isFormatFailure(model));
    }
    // parse() reports the refusal by throwing ParseError, whereas json() and statusModel() above
    // give it back as a value.
    bool parses = true;
    try {
      (void)ovk::json::parse(body);
    } catch (const ovk::json::ParseError&) {
      parses = false;
    }
    EXPECT_EQ(parses, c.parses);
  }
}

// The body is parsed from its bytes; the declared charset still decides, and
// broken UTF-8 still reads as replacement characters.
TEST(HttpResponseTest, JsonDecodesByTheDeclaredCharset) {
  // EF BF BD is U+FFFD in UTF-8, so `broken` is "caf" followed by one replacement character.
  const std::string cafe = "caf\xc3\xa9", broken = "caf\xef\xbf\xbd";
  struct Case {
    QByteArray contentType;
    QByteArray body;
    std::string value;
  };
  // Without a charset, or with an unknown one, the bytes are read as UTF-8. The byte E9 is thus an
  // accented letter under ISO-8859-1 but a replacement character when nothing is declared.
  const Case cases[] = {
      {"application/json", "\"caf\xc3\xa9\"", cafe},
      {"application/json; charset=utf-8", "\"caf\xc3\xa9\"", cafe},
      {"application/json; charset=ISO-8859-1", "\"caf\xe9\"", cafe},
      {"application/json", "\"caf\xe9\"", broken},
      {"application/json; charset=no-such-charset", "\"caf\xc3\xa9\"", cafe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType.toStdString() + " " + c.value);
    const auto parsed = http::HttpResponse{200, {{"Content-Type", c.contentType}}, c.body}.json();
    ASSERT_TRUE(parsed.succeeded());
    EXPECT_EQ(parsed.value(), c.value);
  }
}

TEST_F(HttpClientTest, ReplyBodyLongerThanTheCapFails) {
  http::SendLimits::maxReplyBytes = 1000;
  // 998 letters and two quotes make 1000 bytes, exactly the cap. The extra space in the next case
  // makes 1001 and is still valid JSON, so only the size can cause the refusal.
  const std::string within = "\"" + std::string(998, 'a') + "\"";
  struct Case {
    std::string body;
    bool accepted;
  };
  const Case cases[] = {{within, true}, {within + " ", false}, {std::string(5'000'000, ' ') + "1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.size());
    server.script("GET", "/api/big", Reply::json(200, c.body));
    const auto result = send(HttpRequest::get(QStringLiteral("/api/big")));
    ASSERT_EQ(result.hasResponse(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(result.response().bytes.size(), qsizetype(c.body.size()));
    } else {
      // A body over the cap counts as a format failure, not as a timeout or a lost connection.
      EXPECT_TRUE(isFormatFailure(result.failureModel()));
    }
  }
}

// A body of several of the reader's pieces comes whole and in order however
// its end is told, and the cap counts all of them.
TEST_F(HttpClientTest, LongBodyIsReadWholeAndCappedAcrossPieces) {
  // 3,145,745 bytes; the odd 17 keeps the cap off a round multiple of a mebibyte.
  constexpr std::size_t kCap = 3 * 1024 * 1024 + 17;
  http::SendLimits::maxReplyBytes = qint64(kCap);
  std::string counted;  // "0,1,2,...": a piece lost, doubled or misplaced shows
  // The loop stops only once the text is longer than kCap, so the kCap + 1 bytes taken by substr()
  // below are there in full.
  for (int i = 0; counted.size() <= kCap; ++i) counted += std::to_string(i) + ',';
  using Framing = Reply::Framing;
  struct Case {
    const char* name;
    Framing framing;
    std::size_t size;
    bool accepted;
  };
  // Chunked and close-delimited replies announce no total length, so for them the cap can act only
  // on the bytes as they arrive.
  const Case cases[] = {
      {"length, at the cap", Framing::Length, kCap, true},
      {"chunked, at the cap", Framing::Chunked, kCap, true},
      {"closed, at the cap", Framing::Close, kCap, true},
      {"length, a byte past", Framing::Length, kCap + 1, false},
      {"chunked, a byte past", Framing::Chunked, kCap + 1, false},
      {"closed, a byte past", Framing::Close, kCap + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = counted.substr(0, c.size);
    Reply reply = Reply::text(200, body);
    reply.framing = c.framing;
    server.script("GET", "/api/long", reply);
    const auto result = send(HttpRequest::get(QStringLiteral("/api/long")));
    ASSERT_EQ(result.hasResponse(), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(result.response().bytes == QByteArray::fromStdString(body));
    } else {
      EXPECT_TRUE(isFormatFailure(result.failureModel()));
    }
  }
}

// Every request has a deadline for the whole exchange, redirects included;
// a request's own time limit wins over the default.
TEST_F(HttpClientTest, DeadlineCoversTheWholeExchange) {
  // Each hop alone is within the default; the two together are not.
  http::SendLimits::defaultTimeLimit = 500ms;
  // The body begins and then stalls, so a limit that covered only the wait for the headers would
  // miss it.
  server.script("GET", "/api/stalled",
                Reply{200, R"({"long":"body"})", "application/json", {}, 0ms, Reply::Fault::StallBody, 4});
  // 150 ms here and 400 ms for the hop below add up to 550 ms, past the default of 500 ms.
  server.script("GET", "/api/slow", Reply{200, "{}", "application/json", {}, 150ms});
  server.script("GET", "/api/slow-hop", Reply{302, "", "text/plain", {{"Location", "/api/slow"}}, 400ms});
  struct Case {
    const char* name;
    HttpRequest request;
    bool answered;
  };
  // The 2 s limit leaves room for the 550 ms of both hops, and the 100 ms limit ends before the
  // 150 ms reply.
  const Case cases[] = {
      {"stalled body", HttpRequest::get(QStringLiteral("/api/stalled")), false},
      {"slow within the default", HttpRequest::get(QStringLiteral("/api/slow")), true},
      {"two slow hops", HttpRequest::get(QStringLiteral("/api/slow-hop")), false},
      {"own longer limit", HttpRequest::get(QStringLiteral("/api/slow-hop")).timeout(2s), true},
      {"own shorter limit", HttpRequest::get(QStringLiteral("/api/slow")).timeout(100ms), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = send(c.request);
    ASSERT_EQ(result.hasResponse(), c.answered);
    if (!c.answered) {
      EXPECT_EQ(result.failureModel().code, 10060);
    }
  }
}

// A GET follows every redirect; another method only 307 and 308, with its
// method and body, and fails on 301, 302 and 303 without sending anything on.
TEST_F(HttpClientTest, RedirectsByStatusAndMethod) {
  server.script("GET", "/api/target", Reply::json(200, R"({"at":"target"})"));
  server.script("POST", "/api/target", Reply::json(200, R"({"at":"target"})"));
  server.script("PUT", "/api/target", Reply::json(200, R"({"at":"target"})"));
  // Each round scripts /api/from anew, and the checks rely on the latest status being the one
  // served.
  for (const int status : {301, 302, 303, 307, 308}) {
    server.script("GET", "/api/from", Reply{status, "", "text/plain", {{"Location", "/api/target"}}});
    server.script("POST", "/api/from", Reply{status, "", "text/plain", {{"Location", "/api/target"}}});
    server.script("PUT", "/api/from", Reply{status, "", "text/plain", {{"Location", "/api/target"}}});
    for (const auto method :
         {HttpRequest::Method::Get, HttpRequest::Method::Post, HttpRequest::Method::Put}) {
      auto request = HttpRequest::toUrl(method, QUrl(QString::fromStdString(server.baseUrl() + "/api/from")));
      // POST and PUT carry a body so that a redirect that loses it shows up at the target.
      if (method != HttpRequest::Method::Get) request.json(json{{"pay", 1}});
      const bool follows = method == HttpRequest::Method::Get || status == 307 || status == 308;
      SCOPED_TRACE(request.verb().toStdString() + " " + std::to_string(status));
      server.clearRequests();
      const auto result = send(request);
      ASSERT_EQ(result.hasResponse(), follows);
      const auto reached = server.lastRequest("/api/target");
      // Checked at the server as well, since a failed result would not rule out that the payload
      // had been passed on.
      ASSERT_EQ(reached.has_value(), follows);
      if (!follows) continue;
      EXPECT_EQ(result.response().status, 200);
      EXPECT_EQ(reached->method, request.verb().toStdString());
      // The fixture's send() takes its request by value, so `request` still holds the verb and
      // body to compare with.
      EXPECT_EQ(reached->body, request.bodyBytes().toStdString());
    }
  }
}

// A subscription that is sent twice pushes a second payment prompt: a POST
// whose connection drops before the reply reaches the server once, and fails.
TEST_F(HttpClientTest, PostWhoseConnectionDropsIsSentOnce) {
  server.script("POST", "/api/subscriptions",
                Reply{200, "{}", "application/json", {}, 0ms, Reply::Fault::DropConnection});
  server.script("GET", "/api/warm", Reply::json(200, "{}"));
  // The reused connection matters because a close there can look like an idle connection that
  // expired, the usual case in which an HTTP stack resends by itself.
  for (const bool reused : {false, true}) {
    SCOPED_TRACE(reused ? "kept-alive connection" : "new connection");
    if (reused) {
      ASSERT_TRUE(send(HttpRequest::get(QStringLiteral("/api/warm"))).hasResponse());
    }
    // Clears the warm-up and the previous round's POST, so the count covers this send alone.
    server.clearRequests();
    const auto result = send(HttpRequest::post(QStringLiteral("/api/subscriptions")).json(json{{"plan", 1}}));
    ASSERT_FALSE(result.hasResponse());
    EXPECT_EQ(result.failureModel().code, 10057);
    int posts = 0;
    for (const auto& r : server.requests()) posts += r.path == "/api/subscriptions" ? 1 : 0;
    EXPECT_EQ(posts, 1);
  }
}

}  // namespace
}  // namespace ovk
