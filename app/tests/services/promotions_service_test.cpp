/*
 * Checks PromotionsService against a local server, with no session set up, since these calls are
 * expected to carry no token. A script fixes the server's reply, the service is awaited, and then
 * either the recorded request or the typed result is compared. Covered are the query string, how
 * lists and error statuses are read, the kind of a promotion, and a lost connection.
 */
#include "core/services/promotions_service.h"

#include "core/constants/api_constants.h"
#include "dev_server.h"
#include "support/scripted_rows.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;

// gtest makes a new fixture for each test, so scripts and recorded requests do not carry over from
// one test to the next.
class PromotionsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on without
    // a server.
    ASSERT_GT(server.start(), 0);
    ApiConstants::setBaseUrlForTests(QString::fromStdString(server.baseUrl()));
  }
  dev::DevServer server;
};

TEST_F(PromotionsServiceTest, SendsQueryKeysInOrderAndNoToken) {
  server.script("GET", "/api/promotions", dev::Reply{200, R"({"promotions":[]})"});
  // Arguments are passed as track, media, category, but the query has media first and always ends
  // in limit=100. An absent filter drops its key, while an empty one is sent as
  // "promotion_category_code=".
  struct Case {
    std::optional<QString> track, media, category;
    const char* query;
  } cases[] = {
      {{}, {}, {}, "limit=100"},
      {{}, QStringLiteral("AUDIO"), {}, "media_type=AUDIO&limit=100"},
      {QStringLiteral("CBC"), QStringLiteral("VIDEO"), QString(),
       "media_type=VIDEO&education_track_code=CBC&promotion_category_code=&limit=100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // The first value() unwraps what await returns; succeeded() then asks the service's own
    // result.
    ASSERT_TRUE(test::await(PromotionsService().list(c.track, c.media, c.category)).value().succeeded());
    const auto request = server.lastRequest("/api/promotions");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->query, c.query);
    EXPECT_FALSE(request->header("Authorization"));
  }
}

// A number is accepted as a title, so 42 reads as "42", but categories of the wrong kind in one
// item fail the whole list.
TEST_F(PromotionsServiceTest, ReadsRepliesAndFailures) {
  struct Case {
    const char* name;
    dev::Reply reply;
    std::optional<int> code;  // nothing: Succeed
    std::vector<const char*> titles;
  } cases[] = {
      {"good list, items that are not objects skipped",
       {200, R"({"promotions":[{"id":1,"title":"Intro","media_type":"VIDEO","signed_url":"https://m/a.mp4"},3,
                                {"id":"2","title":42,"media_type":"text","categories":[]}]})"},
       {},
       {"Intro", "42"}},
      {"missing list is empty", {200, R"({})"}, {}, {}},
      {"categories that are no list fail", {200, R"({"promotions":[{"id":1,"categories":{}}]})"}, 10061, {}},
      {"a list that is an object fails", {200, R"({"promotions":{"id":1}})"}, 10061, {}},
      {"a body that is not an object fails", {200, R"([])"}, 10061, {}},
      {"401", {401, R"({"message":"Unauthenticated."})"}, 401, {}},
      {"422", {422, R"({"errors":{"limit":["bad"]}})"}, 422, {}},
      {"500 with html", {500, "<html>oops</html>", "text/html"}, 10061, {}},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    server.script("GET", "/api/promotions", c.reply);
    const auto result = test::await(PromotionsService().list()).value();
    // An absent code stands for an expected success. This must be fatal, as the lines below read
    // error() or value() on the strength of it.
    ASSERT_EQ(result.succeeded(), !c.code);
    if (c.code) {
      EXPECT_EQ(result.error().code, c.code);
      // Leaves only this row's lambda; the rows after it still run.
      return;
    }
    // Fatal, so that the loop cannot index past the end of a shorter result.
    ASSERT_EQ(result.value().size(), c.titles.size());
    for (std::size_t i = 0; i < c.titles.size(); ++i)
      EXPECT_EQ(result.value()[i].title, QString::fromUtf8(c.titles[i]));
  });
}

TEST_F(PromotionsServiceTest, PromotionFlagsAndCategories) {
  server.script("GET", "/api/promotions", dev::Reply{200, R"({"promotions":[{"id":1,"media_type":"VIDEO"},
      {"id":2,"media_type":"AUDIO","body":"hi"},{"id":3,"media_type":"video"}]})"});
  const auto list = test::await(PromotionsService().list()).value().value();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].isVideo());
  EXPECT_FALSE(list[0].signedUrl);
  EXPECT_TRUE(list[1].isAudio());
  EXPECT_EQ(list[1].body, QStringLiteral("hi"));
  // The kind is matched with regard to case: "video" is none of the three, although "VIDEO" is a
  // video.
  EXPECT_FALSE(list[2].isVideo() || list[2].isAudio() || list[2].isText());

  // The null entry is skipped, so one category remains, and its numeric id 5 is kept as the text
  // "5".
  server.script("GET", "/api/promotions/categories",
                dev::Reply{200, R"({"categories":[{"id":5,"code":"STEM","name":"Science"},null]})"});
  const auto categories = test::await(PromotionsService().listCategories()).value();
  ASSERT_TRUE(categories.succeeded());
  ASSERT_EQ(categories.value().size(), 1u);
  EXPECT_EQ(categories.value()[0].id, QStringLiteral("5"));
  EXPECT_EQ(categories.value()[0].code, QStringLiteral("STEM"));
}

// With no reply at all the code is 10057, which sets a lost connection apart from a reply that
// could not be used, 10061.
TEST_F(PromotionsServiceTest, TransportFailureGivesTheConnectionModel) {
  server.script("GET", "/api/promotions", dev::Reply{.fault = dev::Reply::Fault::DropConnection});
  const auto result = test::await(PromotionsService().list()).value();
  ASSERT_FALSE(result.succeeded());
  EXPECT_EQ(result.error().code, 10057);
}

}  // namespace
}  // namespace ovk
