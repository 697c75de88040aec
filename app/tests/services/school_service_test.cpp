/*
 * Runs school lookups and paged billing against the fixture's HTTP server, then checks both the
 * decoded answer and the request the server recorded. A test either uses the demo's own data or
 * first scripts a reply for a route. Failures are checked at each stage: no token or user (401,
 * nothing sent), no school after one refresh, and a reply of the wrong shape (10061). The student
 * and teacher services join in where the rule for pages is the same, and the provider is tested on
 * top of the service for what it keeps after a failure.
 */
#include "core/services/school_service.h"

#include "core/providers/school_provider.h"
#include "core/services/student_service.h"
#include "core/services/teacher_service.h"
#include "support/school_test_session.h"

namespace ovk::test {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

class SchoolServiceTest : public SchoolApiTest {
 protected:
  SchoolService signedIn() { return SchoolService(session(signIn(3), userOfSchool(1))); }
};

TEST_F(SchoolServiceTest, SchoolAndBillingOfTheDemo) {
  // await wraps the result in an optional of its own, so "school && *school" asks first whether
  // the call finished and then whether it succeeded. The order matters, since reading *school
  // after a timeout is undefined.
  const auto school = await(signedIn().getSchool());
  ASSERT_TRUE(school && *school);
  EXPECT_EQ(school->value().name, QStringLiteral("Sunrise Academy"));
  EXPECT_EQ(school->value().code, QStringLiteral("SCH-001"));
  EXPECT_EQ(server.requests().back().path, "/api/school/show/1");

  const auto page = await(signedIn().transactions(1));
  ASSERT_TRUE(page && *page);
  // The demo holds 18 transactions at 15 a page, so the first page is full while the total still
  // counts them all.
  EXPECT_EQ(page->value().first.size(), 15u);
  EXPECT_EQ(page->value().second.total, 18);
  EXPECT_EQ(server.requests().back().path, "/api/school/billing/1/");
  EXPECT_EQ(server.requests().back().query, "itemsPerPage=15&currentPage=1");
}

TEST_F(SchoolServiceTest, SchoolFromReplies) {
  // A group that is an object wins over the school (id 4, not 3), a null group falls back to the
  // school, and a textual "5" is read as the number 5. A list in place of the school object is
  // malformed.
  struct Case {
    const char* body;
    std::optional<qint64> id;  // nothing: the malformed-reply failure
  } cases[] = {
      {R"({"group":null,"school":{"id":3}})", 3},
      {R"({"group":{"id":4},"school":{"id":3}})", 4},
      {R"({"data":{"id":"5"}})", 5},
      {R"({"message":"ok"})", std::nullopt},
      {R"({"school":[{"id":3}]})", std::nullopt},
  };
  for (const auto& c : cases) {
    // The final argument limits the script to one request, so a row cannot answer for the next
    // one.
    server.script("GET", "/api/school/show/:id", Reply::json(200, c.body), 1);
    const auto school = await(signedIn().getSchool());
    ASSERT_TRUE(school) << c.body;
    if (c.id) {
      ASSERT_TRUE(*school) << c.body;
      EXPECT_EQ(school->value().id.number, *c.id) << c.body;
    } else {
      ASSERT_FALSE(*school) << c.body;
      EXPECT_EQ(school->error().code, 10061);
      ASSERT_TRUE(school->error().errorsText());
      EXPECT_EQ(*school->error().errorsText(), QStringLiteral("Malformed school response"));
    }
  }
  // A body that is not JSON ends in the same 10061 as JSON of the wrong shape, whatever the
  // status.
  server.script("GET", "/api/school/show/:id", Reply::text(500, "<html>oops"), 1);
  const auto notJson = await(signedIn().getSchool());
  ASSERT_TRUE(notJson && !*notJson);
  EXPECT_EQ(notJson->error().code, 10061);
}

TEST_F(SchoolServiceTest, TextSchoolIdIsEncodedAndPaged) {
  server.script("GET", "/api/school/billing/:id/", Reply::json(200, R"({"data":[],"meta":{"total":0}})"));
  const SchoolService service(session(QStringLiteral("t"), userOfSchool("s-17")));
  const auto page = await(service.transactions(2));
  ASSERT_TRUE(page && *page);
  EXPECT_EQ(server.requests().back().path, "/api/school/billing/s-17/");
  EXPECT_EQ(server.requests().back().query, "itemsPerPage=15&currentPage=2");

  // Each body breaks the page in another place: data is an object, data holds a number instead of
  // a record, or meta is absent.
  for (const char* bad : {R"({"data":{},"meta":{}})", R"({"data":[1],"meta":{}})", R"({"data":[]})"}) {
    server.script("GET", "/api/school/billing/:id/", Reply::json(200, bad), 1);
    const auto failed = await(service.transactions(1));
    ASSERT_TRUE(failed && !*failed) << bad;
    EXPECT_EQ(failed->error().code, 10061) << bad;
  }
}

// A page without "data" is no page at all: an empty list would hide it.
TEST_F(SchoolServiceTest, PagesWithoutDataFail) {
  const SessionAccess admin = session(signIn(3), userOfSchool(1));
  struct Case {
    const char* path;
    // The coroutine reads its captures from the closure kept in this table, not from its own
    // frame, so the table and admin must outlive each awaited call.
    std::function<QCoro::Task<std::optional<int>>()> call;  // the failure's code, nothing on success
  } cases[] = {
      {"/api/school/billing/:id/",
       [&]() -> QCoro::Task<std::optional<int>> {
         const auto r = co_await SchoolService(admin).transactions(1);
         co_return r ? std::nullopt : r.error().code;
       }},
      {"/api/students/quick-list/:id/",
       [&]() -> QCoro::Task<std::optional<int>> {
         const auto r = co_await StudentService(admin).schoolStudents(1);
         co_return r ? std::nullopt : r.error().code;
       }},
      {"/api/school/teachers/:id/",
       [&]() -> QCoro::Task<std::optional<int>> {
         const auto r = co_await TeacherService(admin).teachers(1);
         co_return r ? std::nullopt : r.error().code;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (const char* body : {R"({"meta":{"total":0}})", R"({"data":null,"meta":{"total":0}})"}) {
      server.script("GET", c.path, Reply::json(200, body), 1);
      // value() throws if the call did not finish, so a timeout cannot pass for the inner nullopt
      // that means success.
      EXPECT_EQ(await(c.call()).value(), 10061) << body;
    }
    // The counter-check: the same route with an empty but present list succeeds, so the failures
    // above come from the missing data.
    server.script("GET", c.path, Reply::json(200, R"({"data":[],"meta":{"total":0}})"), 1);
    EXPECT_EQ(await(c.call()).value(), std::nullopt);
  }
}

TEST_F(SchoolServiceTest, SessionAndSchoolIdRules) {
  // No stored user or no token: 401 without a request.
  for (const auto& s : {session(QStringLiteral("t")), session(std::nullopt, userOfSchool(1))}) {
    EXPECT_EQ(await(SchoolService(s).getSchool())->error().code, 401);
    EXPECT_EQ(await(SchoolService(s).transactions(1))->error().code, 401);
  }
  // No school: the user is fetched anew once; still none gives the no-school failure.
  for (const json::Json& id : {json::Json(), json::Json("null"), json::Json("")}) {
    *refreshes = 0;
    const auto failed = await(SchoolService(session(QStringLiteral("t"), userOfSchool(id))).getSchool());
    ASSERT_TRUE(failed && !*failed);
    EXPECT_EQ(failed->error().code, 10061);
    EXPECT_TRUE(failed->error().errorsText()->startsWith(QStringLiteral("No school is associated")));
    EXPECT_EQ(*refreshes, 1);
  }
  // Covers every call made so far in this test, so it has to stay ahead of the lookup below, which
  // does send a request.
  EXPECT_TRUE(server.requests().empty());

  // The third argument is the user that the refresh delivers: the stored one has no school, the
  // fetched one has school 1, and the lookup goes on with that id.
  const auto fresh =
      await(SchoolService(session(signIn(3), userWithoutSchool(), userOfSchool(1))).getSchool());
  ASSERT_TRUE(fresh && *fresh);
  EXPECT_EQ(server.requests().back().path, "/api/school/show/1");
}

TEST_F(SchoolServiceTest, ProviderKeepsTheLastGoodSchool) {
  SchoolProvider provider(signedIn());
  int notified = 0;
  QObject::connect(&provider, &Notifier::changed, &provider, [&] { ++notified; });

  const auto loaded = await(provider.getSchool());
  ASSERT_TRUE(loaded);
  // getSchool of the provider hands back only a failure, so an empty optional here means success
  // and the school itself is read from the provider.
  EXPECT_FALSE(*loaded);
  ASSERT_TRUE(provider.school());
  EXPECT_EQ(provider.school()->id.number, 1);
  EXPECT_EQ(notified, 1);

  server.script("GET", "/api/school/show/:id", Reply::json(500, "{}"));
  const auto failed = await(provider.getSchool());
  ASSERT_TRUE(failed && *failed);
  EXPECT_EQ((*failed)->code, 10061);
  ASSERT_TRUE(provider.school());
  EXPECT_EQ(provider.school()->id.number, 1);
  // Still 1: the failed reload neither replaces the stored school nor signals a change.
  EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace ovk::test
