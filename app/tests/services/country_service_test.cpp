/*
 * Checks that the country list is read from several JSON shapes, is fetched without a session, and
 * turns failures into error codes. Parsing is tested directly on countriesFromJson; the other
 * tests call getCountries against a local server whose address is set before each of them.
 */
#include "core/services/country_service.h"

#include "core/constants/api_constants.h"
#include "dev_server.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;

TEST(CountryService, ReadsEveryBodyShape) {
  struct Case {
    const char* body;
    // Expected names in list order. In the third row "countries" wins over "data" when both are
    // there, and an object with neither key gives an empty list, not an error.
    std::vector<const char*> names;
  };
  const Case cases[] = {
      {R"([{"code":"KE","name":"Kenya"}])", {"Kenya"}},
      {R"({"data":[{"country_code":"UG","country_name":"Uganda","id":7}]})", {"Uganda"}},
      {R"({"countries":[{"code":"TZ","name":"Tanzania"}],"data":[{"name":"no"}]})", {"Tanzania"}},
      {R"({"other":[]})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto list = CountryService::countriesFromJson(QString::fromUtf8(c.body));
    ASSERT_EQ(list.size(), c.names.size());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].name, QString::fromUtf8(c.names[i]));
  }
  const auto ug = CountryService::countriesFromJson(QStringLiteral(R"([{"country_code":"UG","id":7}])"))[0];
  // A numeric id becomes text; an entry without an id takes its code instead, as "KE" does below.
  EXPECT_EQ(ug.id, QStringLiteral("7"));
  EXPECT_EQ(ug.code, QStringLiteral("UG"));
  EXPECT_EQ(CountryService::countriesFromJson(QStringLiteral(R"([{"code":"KE"}])"))[0].id,
            QStringLiteral("KE"));
  // One entry that is not an object rejects the whole list, even with a good entry after it.
  EXPECT_THROW(CountryService::countriesFromJson(QStringLiteral(R"([1,{"code":"KE"}])")), json::ParseError);
}

class CountryServiceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.start(), 0);
    // The base URL is static, so each test points it at its own server, which must be started
    // first.
    ApiConstants::setBaseUrlForTests(QString::fromStdString(server.baseUrl()));
  }
  ResultError<std::vector<Country>> get() { return test::await(CountryService().getCountries()).value(); }
  dev::DevServer server;
};

TEST_F(CountryServiceServerTest, LoadsTheListWithoutSession) {
  const auto result = get();
  ASSERT_TRUE(result.succeeded());
  EXPECT_FALSE(result.value().empty());
  const auto request = server.lastRequest("/api/countries");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_FALSE(request->header("Authorization"));
}

TEST_F(CountryServiceServerTest, FailuresBecomeModels) {
  server.script("GET", "/api/countries", dev::Reply::json(500, R"({"message":"down"})"), 1);
  EXPECT_EQ(get().error().code, 10061);
  server.script("GET", "/api/countries", dev::Reply::json(200, R"({"data":[3]})"), 1);
  EXPECT_EQ(get().error().code, 10061);
  // No answer within the time limit (shortened through its seam).
  EXPECT_EQ(CountryService::timeLimit, 10s);
  // The reply takes 2 s against a limit of 200 ms, so the limit is what ends the call. The limit
  // is static and has to be put back below, or later tests in the same process would run with the
  // short one.
  CountryService::timeLimit = 200ms;
  server.script("GET", "/api/countries", dev::Reply{200, "[]", "application/json", {}, 2s}, 1);
  EXPECT_EQ(get().error().code, 10060);
  CountryService::timeLimit = CountryService::kTimeLimit;
}

}  // namespace
}  // namespace ovk
