/*
 * Adds a signed-in session, fixed checkout arguments and filters over the server's recorded
 * requests to the student fixture. The request helpers read the server's record afresh at each
 * call, so a count taken before an action can be compared with one taken after it.
 */
#pragma once

// The payment screens and flows against the devserver: the demo family
// signed in, buying a Form 2 plan for Baraka (no subscription yet).

#include "core/student/flows/route_args.h"
#include "support/student_fixture.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ovk::test {

class PaymentTest : public StudentTest {
 protected:
  void SetUp() override {
    StudentTest::SetUp();
    signIn();
  }

  static ProgramOption formTwo() {
    ProgramOption p;
    p.id = QStringLiteral("12");
    p.code = QStringLiteral("FORM-2");
    p.name = QStringLiteral("Secondary Form 2");
    p.certificationCode = QStringLiteral("SECONDARY_844");
    p.educationTrackCode = QStringLiteral("844");
    return p;
  }
  static SubscriptionPlanLookup monthly() {
    SubscriptionPlanLookup plan;
    plan.id = QStringLiteral("ps-f2-m");
    plan.name = QStringLiteral("Monthly");
    plan.price = 1400;
    // 30 days: 30 * 86400 seconds.
    plan.durationSeconds = 2592000;
    plan.currency = QStringLiteral("KES");
    plan.subscriptionType = QStringLiteral("individual");
    return plan;
  }
  // Leaving the argument out gives p-2; pass std::nullopt for a checkout without a profile.
  static student::CheckoutArgs args(std::optional<QString> profileId = QStringLiteral("p-2")) {
    return {std::move(profileId), formTwo(), monthly()};
  }

  // Requests of `method` whose path holds `part`.
  std::vector<dev::RecordedRequest> sent(const std::string& method, const std::string& part) const {
    std::vector<dev::RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.method == method && r.path.find(part) != std::string::npos) out.push_back(r);
    return out;
  }
  // Counts GETs with "/status" anywhere in the path, whichever payment they ask about.
  std::size_t statusChecks() const { return sent("GET", "/status").size(); }
  // Compares the whole path, where sent() looks for a part: a POST to /api/subscriptions/7/x would
  // match sent("POST", "/api/subscriptions") but is not counted here.
  std::vector<dev::RecordedRequest> creates() const {
    std::vector<dev::RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.method == "POST" && r.path == "/api/subscriptions") out.push_back(r);
    return out;
  }
  // Throws when the body is not valid JSON, an empty one included.
  static nlohmann::json bodyOf(const dev::RecordedRequest& r) { return nlohmann::json::parse(r.body); }

  static dev::Reply status(const std::string& json) { return dev::Reply::json(200, json); }
};

}  // namespace ovk::test
