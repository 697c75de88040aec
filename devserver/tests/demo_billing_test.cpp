/*
 * Checks over HTTP how the demo server lists, names, describes and renews subscriptions. Each test
 * starts its own server, signs in with a token issued straight from the model, and mostly buys a
 * subscription before looking at it. Results are read from the JSON replies or, for slugs and end
 * dates, from the stored record. The server answers while the test runs, so direct access to the
 * model takes its mutex.
 */
#include "demo_model.h"
#include "dev_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>

namespace ovk::dev {
namespace {

using Json = nlohmann::json;

// The demo's subscriptions as the account, billing and checkout pages read them.
class DemoBillingTest : public ::testing::Test {
 protected:
  static constexpr int kFamily = 1;  // Amani's account: profiles p-1 (paid up) and p-4 (Chiku, ended)
  static constexpr int kAdmin = 3;   // the school's administrator

  // Port 0 lets the system pick a free one. The fixture is built anew for each test, so purchases
  // do not carry over from one test to another.
  void SetUp() override { ASSERT_GT(server.start(0), 0); }

  httplib::Headers as(int userId) {
    // Held only until the token is issued; it is released on return, before the request is sent.
    std::lock_guard lock(server.modelMutex());
    return {{"Authorization", "Bearer " + server.model().issueToken(userId)}};
  }
  Json get(int userId, const std::string& path) {
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Get(path, as(userId));
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. Without a
    // response the caller gets null.
    EXPECT_TRUE(res && res->status == 200) << path;
    return res ? Json::parse(res->body, nullptr, false) : Json();
  }
  // A paid mobile-money subscription on `schedule`; its id.
  std::string buy(int userId, const std::string& schedule, const std::string& qualification = {}) {
    Json body{{"auto_renew", true},
              {"payment_method", "mpesa"},
              {"phone_number", "+254712345678"},
              {"payment_schedule_id", schedule}};
    // Sent only when given; the school's purchases go without it.
    if (!qualification.empty()) body["profile_qualification_id"] = qualification;
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Post("/api/subscriptions", as(userId), body.dump(), "application/json");
    EXPECT_TRUE(res && res->status == 201);
    if (!res) return {};
    const Json created = Json::parse(res->body);
    const std::string id = created["subscription"]["id"];
    // The demo decides a push at its second status read.
    for (int i = 0; i < 2; ++i) get(userId, "/api/subscriptions/" + id + "/status");
    // The third read, after the two that let the payment be decided.
    EXPECT_EQ(get(userId, "/api/subscriptions/" + id + "/status")["state"], "succeeded");
    return id;
  }
  // Returns a copy, so the caller can go on using it after the lock is gone.
  DemoSubscription stored(const std::string& id) {
    std::lock_guard lock(server.modelMutex());
    for (const auto& s : server.model().subscriptions)
      if (s.id == id) return s;
    ADD_FAILURE() << id;
    return {};
  }
  // Dividing by a double keeps part hours: 5400 seconds are 1.5.
  static double hoursLeft(const DemoSubscription& s) { return secondsUntil(s.endDate) / 3600.0; }

  DevServer server;
};

TEST_F(DemoBillingTest, APaidSubscriptionPastItsEndIsListedAsExpired) {
  struct Row {
    const char* profile;
    const char* id;
    const char* status;
  };
  for (const Row& row : {Row{"p-4", "sub-2", "expired"}, Row{"p-1", "sub-1", "active"}}) {
    SCOPED_TRACE(row.profile);
    const Json list = get(kFamily, std::string("/api/subscriptions?profile_id=") + row.profile);
    bool found = false;
    for (const auto& entry : list["subscriptions"]) {
      if (entry["id"] != row.id) continue;
      found = true;
      EXPECT_EQ(entry["status"], row.status);
    }
    // Without this, a list lacking the subscription would pass, as the loop would compare nothing.
    EXPECT_TRUE(found);
  }
}

TEST_F(DemoBillingTest, SlugsHoldNoBlanks) {
  const std::string id = buy(kAdmin, "ps-g-1");  // "school monthly"
  const DemoSubscription s = stored(id);
  EXPECT_EQ(s.slug, id + "-school-monthly");
  // The show route is asked by slug here and by plain id in the next test; both must find the
  // subscription.
  const Json show = get(kAdmin, "/api/subscription/show/" + s.slug);
  EXPECT_EQ(show["subscription"]["id"], id);
}

TEST_F(DemoBillingTest, ThePlanShownIsTheSchedulesLength) {
  struct Row {
    const char* schedule;
    const char* unit;
    int count;
  };
  // The unit matters as well as the length: four months are a count of 4, but a year is one year
  // and not twelve months.
  for (const Row& row :
       {Row{"ps-g-1", "month", 1}, Row{"ps-gf1-s-t", "month", 4}, Row{"ps-g-4", "year", 1}}) {
    SCOPED_TRACE(row.schedule);
    const std::string id = buy(kAdmin, row.schedule);
    const Json show = get(kAdmin, "/api/subscription/show/" + id);
    const Json duration = show["subscription"]["transactions"][0]["metadata"]["duration"];
    EXPECT_EQ(duration["unit"], row.unit);
    EXPECT_EQ(duration["count"], row.count);
  }
}

TEST_F(DemoBillingTest, ARenewalKeepsTheDaysLeftOfTheRunningSubscription) {
  struct Row {
    const char* name;
    int user;
    const char* schedule;
    const char* qualification;
    double days;  // left after the renewal
  } rows[] = {
      // The school's runs 20 days and a half more.
      {"the school's", kAdmin, "ps-g-1", "", 20.5 + 30},
      // Amani's runs 24 more days.
      {"a profile's", kFamily, "ps-1", "pq-1", 24 + 30},
      // Chiku's has ended: the new one starts now.
      {"after an ended one", kFamily, "ps-1", "pq-4", 30},
      // Another profile's running subscription is not renewed by it.
      {"a profile without one", kFamily, "ps-1", "pq-2", 30},
  };
  // The rows share one server, so each buys for a different subscriber; a second purchase for the
  // same one would add to the days of the first.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string id = buy(row.user, row.schedule, row.qualification);
    // Compared in hours with one hour's leeway for the time the test takes: 20.5 + 30 days are
    // 1212 hours.
    EXPECT_NEAR(hoursLeft(stored(id)), row.days * 24, 1);
  }
}

}  // namespace
}  // namespace ovk::dev
