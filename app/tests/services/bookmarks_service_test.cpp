/*
 * Drives the bookmarks service against a scripted HTTP server and checks both the requests it
 * sends and the results it makes of the replies. Tests that need a signed-in user first put a
 * token in app storage with storeToken, script a reply on the fixture's server, then await the
 * call to its end. A new service object is built for each call, so the token reaches it through
 * storage and not through the object.
 */
#include "core/services/bookmarks_service.h"

#include "core/services/app_storage_service.h"
#include "support/scripted_rows.h"
#include "support/session_fixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;

class BookmarksServiceTest : public test::SessionTest {
 protected:
  // The expiry lies a day ahead, so the token is still current while the test runs. A failed
  // ASSERT_TRUE ends only this helper, and the calling test goes on.
  void storeToken(const QString& access) {
    Token t;
    t.accessToken = access;
    t.expiryDate = json::fromQDateTime(QDateTime::currentDateTime().addDays(1));
    ASSERT_TRUE(test::await(AppStorageService().storeToken(t)).value_or(false));
  }
};

TEST_F(BookmarksServiceTest, RequestsAndStatuses) {
  storeToken(QStringLiteral("tok-1"));
  // The ids "p/1" and "l?2" as they must look in the path: a bare slash would add a segment and a
  // bare question mark would start the query. The profile comes first here, though the service
  // calls take the lesson id first.
  const std::string one = "/api/bookmarks/profiles/p%2F1/lessons/l%3F2";
  struct Case {
    const char* name;
    const char* method;
    dev::Reply reply;
    // Held as a function so that the request starts only when the row runs, after its reply has
    // been scripted.
    std::function<QCoro::Task<ResultError<bool>>()> call;
    // An optional bool keeps a successful answer of false apart from a failed call.
    std::optional<bool> value;  // nothing: Failed with `code`
    int code;
  } cases[] = {
      {"isBookmarked true",
       "GET",
       {200, R"({"bookmarked":true})"},
       [] { return BookmarksService().isBookmarked(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       true,
       0},
      {"isBookmarked text true is false",
       "GET",
       {200, R"({"bookmarked":"true"})"},
       [] { return BookmarksService().isBookmarked(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       false,
       0},
      {"isBookmarked 404 fails",
       "GET",
       {404, R"({})"},
       [] { return BookmarksService().isBookmarked(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       {},
       10061},
      {"isBookmarked array body fails",
       "GET",
       {200, R"([])"},
       [] { return BookmarksService().isBookmarked(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       {},
       10061},
      {"add 201",
       "POST",
       {201, R"({})"},
       [] { return BookmarksService().add(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       true,
       0},
      {"add 202 fails",
       "POST",
       {202, R"({})"},
       [] { return BookmarksService().add(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       {},
       10061},
      {"add 422",
       "POST",
       {422, R"({"errors":{}})"},
       [] { return BookmarksService().add(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       {},
       422},
      {"remove 404 is removed",
       "DELETE",
       {404, R"({})"},
       [] { return BookmarksService().remove(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       true,
       0},
      {"remove 401",
       "DELETE",
       {401, R"({"message":"Unauthenticated."})"},
       [] { return BookmarksService().remove(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       {},
       401},
      {"remove 500",
       "DELETE",
       {500, "<html/>", "text/html"},
       [] { return BookmarksService().remove(QStringLiteral("l?2"), QStringLiteral("p/1")); },
       {},
       10061},
  };
  test::forEachScriptedRow(server, cases, [&](auto& c) {
    server.script(c.method, one, c.reply);
    const auto result = test::await(c.call()).value();
    // Must stop the row on a mismatch, since the lines below read either the value or the error
    // depending on which one the row expects.
    ASSERT_EQ(result.succeeded(), c.value.has_value());
    if (c.value)
      EXPECT_EQ(result.value(), *c.value);
    else
      EXPECT_EQ(result.error().code, c.code);
    const auto sent = requestsBesidesRefresh();
    // Exactly one request, so repeating the call after a 401 or a 500 would fail the row.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, c.method);
    EXPECT_EQ(sent[0].path, one);  // hostile ids stay inside their segments
    EXPECT_EQ(sent[0].query, "");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-1");
    // Both ids travel in the path, so adding a bookmark posts an empty body.
    if (std::string(c.method) == "POST") {
      EXPECT_EQ(sent[0].body, "");
    }
  });
}

// The first body holds an object, a number and null, and gives one bookmark: entries that are not
// objects are skipped. A null list counts as empty, but a list of the wrong type, or a lesson that
// is text, fails the whole call.
TEST_F(BookmarksServiceTest, ListsBookmarks) {
  storeToken(QStringLiteral("tok-1"));
  struct Case {
    const char* body;
    std::optional<std::size_t> count;  // nothing: Failed 10061
  } cases[] = {
      {R"({"bookmarks":[{"id":1,"created_at":"2024-01-01T00:00:00Z","lesson":{"id":7,"name":"Cells",
          "topic":{"id":"t","unit":{"id":3,"program_level":{"id":9,"code":"L1","program":{"name":"x"}}}}}},2,null]})",
       1},
      {R"({"bookmarks":[{"id":1}]})", 1},
      {R"({"bookmarks":null})", 0},
      {R"({"bookmarks":[{"id":1,"lesson":"Cells"}]})", {}},
      {R"({"bookmarks":{"id":1}})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Every row uses the same path, so the reply of the row before is cleared first.
    server.clearScripts();
    server.script("GET", "/api/bookmarks/profiles/p1", dev::Reply{200, c.body});
    const auto result = test::await(BookmarksService().listForProfile(QStringLiteral("p1"))).value();
    ASSERT_EQ(result.succeeded(), c.count.has_value());
    if (!c.count) {
      EXPECT_EQ(result.error().code, 10061);
      // A failed result has no list to count.
      continue;
    }
    ASSERT_EQ(result.value().size(), *c.count);
  }
  server.clearScripts();
  server.script("GET", "/api/bookmarks/profiles/p1",
                dev::Reply{200, R"({"bookmarks":[{"id":1,"lesson":{"id":7,
      "topic":{"unit":{"program_level":{"id":9,"code":"L1"}}}}}]})"});
  // Copied out of the list, because the result it comes from is a temporary that is gone after
  // this statement.
  const auto entry =
      test::await(BookmarksService().listForProfile(QStringLiteral("p1"))).value().value().at(0);
  // The number 7 becomes the text "7", and the level code is found through topic, unit and program
  // level. The topic has no id and the bookmark no creation time, which leaves those fields empty
  // without failing the entry.
  EXPECT_EQ(entry.lessonId, QStringLiteral("7"));
  EXPECT_EQ(entry.levelCode, QStringLiteral("L1"));
  EXPECT_EQ(entry.topicId, QString());
  EXPECT_FALSE(entry.createdAt);
}

TEST_F(BookmarksServiceTest, WithoutTokenFailsWith401AndSendsNothing) {
  const auto result = test::await(BookmarksService().listForProfile(QStringLiteral("p1"))).value();
  ASSERT_FALSE(result.succeeded());
  EXPECT_EQ(result.error().code, 401);
  // A stored token with empty access text is treated like no token at all.
  storeToken(QString());
  EXPECT_EQ(
      test::await(BookmarksService().add(QStringLiteral("1"), QStringLiteral("p1"))).value().error().code,
      401);
  // Checked last so that it covers both calls above.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(BookmarksServiceTest, TransportFailure) {
  storeToken(QStringLiteral("tok-1"));
  server.script("GET", "/api/bookmarks/profiles/p1", dev::Reply{.fault = dev::Reply::Fault::DropConnection});
  const auto result = test::await(BookmarksService().listForProfile(QStringLiteral("p1"))).value();
  ASSERT_FALSE(result.succeeded());
  // A dropped connection has its own code, apart from the 10061 that the tests above expect for
  // replies the service can't use.
  EXPECT_EQ(result.error().code, 10057);
}

}  // namespace
}  // namespace ovk
