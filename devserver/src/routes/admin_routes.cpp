// The administrator's subscription as the account page reads it: the
// school's current subscription in the user replies and its plan's duration.
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

namespace ovk::dev {

namespace {

using Json = nlohmann::ordered_json;

const DemoSubscription* subscriptionById(const DemoModel& model, const std::string& key) {
  for (const auto& s : model.subscriptions)
    if (s.id == key || s.slug == key) return &s;
  return nullptr;
}

// The plan's name stays empty: the account page composes it from the
// duration of the first transaction.
Json subscriptionJson(const DemoSubscription& s) {
  return Json{{"id", s.id},
              {"slug", s.slug},
              {"state", listedStatus(s)},
              {"start_date", s.createdAt},
              {"expiry_date", s.endDate},
              {"subscription_plan", {{"id", s.paymentScheduleId}, {"name", ""}}}};
}

}  // namespace

Json schoolSubscriptionJson(const DemoModel& model, const DemoSchool& school) {
  const DemoSubscription* s = subscriptionById(model, school.subscriptionId);
  return s ? subscriptionJson(*s) : Json();
}

Json transactionSubscriptionJson(const DemoModel& model, const std::string& subscriptionId) {
  const DemoSubscription* s = subscriptionById(model, subscriptionId);
  return s ? subscriptionJson(*s) : Json();
}

void registerAdminRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/api/subscription/show/:key", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    const DemoSubscription* s = subscriptionById(model, request.param("key"));
    if (!s || s->userId != user->id) return messageReply(404, "Subscription not found.");
    Json body = subscriptionJson(*s);
    // The plan's length as its schedule has it.
    std::string unit = "month";
    int count = 1;
    for (const auto& p : model.paymentSchedules) {
      if (p.id != s->paymentScheduleId) continue;
      unit = p.unit;
      count = p.count;
    }
    body["transactions"] =
        Json::array({Json{{"id", 18},
                          {"amount", s->amount},
                          {"metadata", {{"duration", {{"unit", unit}, {"count", count}}}}}}});
    return jsonReply(200, Json{{"subscription", body}}.dump());
  });
}

}  // namespace ovk::dev
