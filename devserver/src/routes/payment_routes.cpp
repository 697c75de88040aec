// Subscriptions and payments: creation with a mobile-money push or a card
// checkout page, status polling and reconciliation, programme scope, the
// billing list, school price options and PDF receipts.
#include "model/school_plans.h"
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>

namespace ovk::dev {

namespace {

using Json = nlohmann::ordered_json;

// Both the id and the owner must match, so another user's subscription looks the same as an
// unknown one and the routes answer 404. The pointer leads into the model's own list, which is how
// poll and the scope route change the stored entry.
DemoSubscription* findSubscription(DemoModel& model, const std::string& id, int userId) {
  for (auto& s : model.subscriptions)
    if (s.id == id && s.userId == userId) return &s;
  return nullptr;
}

// Callers must handle nullptr: creating a subscription refuses an unknown schedule, while markPaid
// falls back to 30 days.
const DemoPaymentSchedule* findSchedule(const DemoModel& model, const std::string& id) {
  for (const auto& p : model.paymentSchedules)
    if (p.id == id) return &p;
  return nullptr;
}

// The demo links profile "p-<n>" with its programme qualification "pq-<n>".
std::string qualificationOf(const std::string& profileId) {
  // The rfind at position 0 tests for a prefix: "p-12" gives "pq-12". An id of another form gives
  // an empty string, which in the subscription list matches entries without a qualification.
  return profileId.rfind("p-", 0) == 0 ? "pq-" + profileId.substr(2) : std::string();
}

// An empty suffix matches nothing; otherwise a model without a failing suffix would fail every
// mobile payment. The size check also keeps the subtraction below from wrapping around.
bool endsWith(const std::string& text, const std::string& suffix) {
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Months and years have fixed lengths, so two months are 60 days. A unit other than these three
// counts as one day.
long long scheduleDays(const std::string& unit) {
  return unit == "month" ? 30 : unit == "week" ? 7 : unit == "year" ? 365 : 1;
}

// A paid subscription runs for its schedule's length from now, or, when it
// renews one still running (the school's, or the same profile's), from that
// one's end: the days left are not lost.
void markPaid(DemoModel& model, DemoSubscription& s) {
  s.state = "succeeded";
  const DemoPaymentSchedule* schedule = findSchedule(model, s.paymentScheduleId);
  // Without its schedule the subscription gets 30 days and no carried-over time, as sameKind below
  // needs both schedules.
  const long long days = schedule ? schedule->count * scheduleDays(schedule->unit) : 30;
  // Seconds from now at which the new period begins; 0 means at once.
  long long start = 0;
  for (const auto& other : model.subscriptions) {
    if (&other == &s || other.userId != s.userId || !isRunning(other) || other.endDate.empty()) continue;
    const DemoPaymentSchedule* kind = findSchedule(model, other.paymentScheduleId);
    // A schedule with a groupMin is a group one, so group renews group and individual renews
    // individual, whatever the two durations are.
    const bool sameKind = kind && schedule && kind->groupMin.has_value() == schedule->groupMin.has_value();
    // A school has one group subscription; a profile's own is per qualification.
    const bool sameHolder =
        (schedule && schedule->groupMin) || other.profileQualificationId == s.profileQualificationId;
    // With several matches the latest end wins. With 10 days left (864000 s) and a new 30-day
    // month (2592000 s), the end lies 3456000 s ahead, or 40 days.
    if (sameKind && sameHolder) start = std::max(start, secondsUntil(other.endDate));
  }
  // Overwrites the time set when the subscription was requested, so from here on created_at is the
  // moment of payment.
  s.createdAt = isoFromNow(0);
  s.endDate = isoFromNow(start + days * 86400);
  // Comes last, so the state, start and end are already set on the subscription it is given.
  recordSchoolPayment(model, s);
}

// One status read: mobile money decides after a few polls.
void poll(DemoModel& model, DemoSubscription& s) {
  const DemoPaymentRules& rules = model.paymentRules;
  // Counted before the comparison below, so with a limit of 3 the third read decides. Status and
  // reconcile requests both add to this counter.
  ++s.polls;
  const DemoPaymentSchedule* schedule = findSchedule(model, s.paymentScheduleId);
  const int decidedAfter =
      schedule && schedule->groupMin ? rules.schoolPollsUntilDecided : rules.pollsUntilDecided;
  // Once decided, the state is no longer "pending" and later reads leave it alone. A "pesapal"
  // payment is not settled here; it waits for its checkout page to be opened.
  if (s.state == "pending" && s.paymentMethod == "mpesa" && s.polls >= decidedAfter) {
    if (endsWith(s.phoneNumber, rules.failingPhoneSuffix)) {
      s.state = "failed";
    } else {
      markPaid(model, s);
    }
  }
}

// Whether a programme's prices include the schedule: its own schedules of the
// same kind (individual or group) when it has any, else those of that kind
// priced for no programme in particular.
bool pricesProgram(const DemoModel& model, const DemoPaymentSchedule& schedule, const std::string& code) {
  // Goes through every schedule tied to programmes to learn whether this one has its own of the
  // same kind. Entries whose schedule is gone or of the other kind do not count.
  bool hasOwn = false;
  for (const auto& [id, codes] : model.schedulePrograms) {
    const DemoPaymentSchedule* own = findSchedule(model, id);
    if (!own || own->groupMin.has_value() != schedule.groupMin.has_value()) continue;
    hasOwn = hasOwn || std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  const auto it = model.schedulePrograms.find(schedule.id);
  // A schedule tied to no programme is the general price. If A is tied to programme X and B to
  // none, both of the same kind, X is offered only A and a programme Y only B.
  if (it == model.schedulePrograms.end()) return !hasOwn;
  return std::find(it->second.begin(), it->second.end(), code) != it->second.end();
}

Json statusJson(const DemoSubscription& s) {
  const char* transaction = s.state == "succeeded" ? "success" : s.state == "failed" ? "failed" : "pending";
  // The client is told to go on polling only while the state is "pending". The transaction id is
  // derived from the subscription's, so it equals the one returned at creation.
  return Json{{"state", s.state},
              {"polling_should_continue", s.state == "pending"},
              {"transaction", {{"id", "tx-" + s.id}, {"status", transaction}, {"reference", "REF-" + s.id}}}};
}

// A missing or null field reads as empty, so callers need one check for both. Other values come
// back as their JSON text: the number 12 becomes "12", which lets ids be sent as numbers or
// strings.
std::string text(const Json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

// A subscription is created pending, then settled by one of two paths: mobile money through
// repeated status reads, a card by opening the checkout page. Both reach markPaid, which sets the
// running period that the list and the receipt rely on. The handlers hold the model by reference,
// so it must outlive the route table.
void registerPaymentRoutes(RouteTable& routes, DemoModel& model) {
  routes.post("/api/subscriptions", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    // With exceptions switched off, malformed JSON yields a discarded value, which is not an
    // object and so gets the 400 below.
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) return messageReply(400, "The body must be a JSON object.");
    const std::string method = text(body, "payment_method");
    if (method != "mpesa" && method != "pesapal")
      return validationReply("payment_method", "The payment method is invalid.");
    const DemoPaymentSchedule* schedule = findSchedule(model, text(body, "payment_schedule_id"));
    if (!schedule) return validationReply("payment_schedule_id", "The selected payment schedule is invalid.");
    const std::string phone = text(body, "phone_number");
    if (method == "mpesa" && phone.empty())
      return validationReply("phone_number", "The phone number field is required.");

    DemoSubscription s;
    s.id = "sub-" + std::to_string(++model.nextId);
    s.slug = subscriptionSlug(s.id, schedule->name);
    s.userId = user->id;
    // Without the key the optional stays unset; a null in the body is stored as an empty string.
    if (body.contains("profile_qualification_id"))
      s.profileQualificationId = text(body, "profile_qualification_id");
    s.paymentMethod = method;
    s.paymentScheduleId = schedule->id;
    s.phoneNumber = phone;
    s.plan = schedule->name;
    // Plan and price are copied, so the list and the receipt read them from the subscription and
    // not from the schedule.
    s.amount = schedule->price;
    s.createdAt = isoFromNow(0);
    model.subscriptions.push_back(s);

    // Mobile money returns a request id and the client polls; a card payment returns a page to
    // open. The page's address uses the request's Host header, so it points to the server under
    // the name the client reached it by.
    Json payment = method == "mpesa"
                       ? Json{{"checkout_request_id", "ws_CO_" + s.id}}
                       : Json{{"redirect_url", "http://" + request.header("Host").value_or("127.0.0.1") +
                                                   "/checkout/card/" + s.id}};
    return jsonReply(201, Json{{"subscription", {{"id", s.id}, {"slug", s.slug}, {"status", "pending"}}},
                               {"transaction", {{"id", "tx-" + s.id}}},
                               {"payment", payment}}
                              .dump());
  });

  // The card checkout page the web view shows; opening it pays.
  routes.get("/checkout/card/:id", [&model](const RecordedRequest& request) {
    for (auto& s : model.subscriptions) {
      if (s.id != request.param("id")) continue;
      // Only a pending subscription is paid, so reloading the page shows it again without starting
      // a new period.
      if (s.state == "pending") markPaid(model, s);
      return Reply::text(200,
                         "<!doctype html><title>Card checkout</title><h1>Demo card checkout</h1>"
                         "<p>Payment received.</p>",
                         "text/html");
    }
    return Reply::text(404, "<!doctype html><title>Not found</title>", "text/html");
  });

  // One handler serves both routes, so a reconcile request moves a pending payment forward just as
  // a status read does.
  auto status = [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    DemoSubscription* s = findSubscription(model, request.param("id"), user->id);
    if (!s) return messageReply(404, "Subscription not found.");
    poll(model, *s);
    return jsonReply(200, statusJson(*s).dump());
  };
  routes.get("/api/subscriptions/:id/status", status);
  routes.post("/api/subscriptions/:id/reconcile", status);

  routes.post("/api/subscriptions/:id/scope", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    DemoSubscription* s = findSubscription(model, request.param("id"), user->id);
    if (!s) return messageReply(404, "Subscription not found.");
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) return messageReply(400, "The body must be a JSON object.");
    // The body is kept whole as text, and a later call replaces the earlier scope.
    s->scopeJson = body.dump();
    return messageReply(200, "Scope saved.");
  });

  routes.get("/api/subscriptions", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    const auto profileId = request.queryParam("profile_id");
    Json list = Json::array();
    for (const auto& s : model.subscriptions) {
      if (s.userId != user->id) continue;
      if (profileId && s.profileQualificationId.value_or("") != qualificationOf(*profileId)) continue;
      // The amount is cut to whole shillings and given a fixed ".00", so 1500 is sent as
      // "1500.00". The end_date is null until a payment sets one.
      list.push_back({{"id", s.id},
                      {"slug", s.slug},
                      {"status", listedStatus(s)},
                      {"plan", s.plan},
                      {"amount", std::to_string(static_cast<long long>(s.amount)) + ".00"},
                      {"currency", "KES"},
                      {"created_at", s.createdAt},
                      {"end_date", s.endDate.empty() ? Json() : Json(s.endDate)}});
    }
    return jsonReply(200, Json{{"subscriptions", list}}.dump());
  });

  routes.get("/api/payment-schedules/prices", [&model](const RecordedRequest& request) {
    if (!model.userFor(request)) return unauthenticated();
    Json prices = Json::array();
    // A missing or different subscription_type matches neither branch and gets an empty price list
    // with status 200.
    if (request.queryParam("subscription_type") == "group") {
      const std::string code = request.queryParam("program_code").value_or("");
      for (const auto& p : model.paymentSchedules) {
        if (!p.groupMin || !pricesProgram(model, p, code)) continue;
        Json range = Json::object();
        if (p.groupLabel) range["label"] = *p.groupLabel;
        // A range of 0 to 0 is left out, so the client sees just the label, or an empty object. A
        // range without an upper bound is sent with max 0.
        if (*p.groupMin != 0 || p.groupMax.value_or(0) != 0) {
          range["min"] = *p.groupMin;
          range["max"] = p.groupMax.value_or(0);
        }
        prices.push_back({{"schedule_id", p.id},
                          {"duration", {{"unit", p.unit}, {"count", p.count}}},
                          {"group_range", range},
                          {"price", p.price},
                          {"currency", "KES"}});
      }
    } else if (request.queryParam("subscription_type") == "individual") {
      // A programme's own schedules; an unknown programme has none.
      const auto code = request.queryParam("program_code");
      const auto& programs = model.learning.programs;
      // The check on `code` comes first, so it is not dereferenced when absent; `!known` in the
      // loop below protects `*code` in the same way.
      const bool known =
          code && std::any_of(programs.begin(), programs.end(),
                              [&](const DemoProgram& program) { return program.code == *code; });
      for (const auto& p : model.paymentSchedules) {
        if (!known || p.groupMin || !pricesProgram(model, p, *code)) continue;
        const long long days = scheduleDays(p.unit);
        // Uses the same day lengths as markPaid, so the seconds shown are the time a payment adds:
        // three months give 3 * 30 * 86400 = 7776000.
        prices.push_back(
            {{"schedule_id", p.id},
             {"subscription_type", "individual"},
             {"duration", {{"unit", p.unit}, {"count", p.count}, {"seconds", p.count * days * 86400}}},
             {"price", p.price},
             {"currency", "KES"}});
      }
    }
    return jsonReply(200, Json{{"prices", prices}}.dump());
  });

  routes.get("/api/subscriptions/:id/receipt", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    const DemoSubscription* s = findSubscription(model, request.param("id"), user->id);
    if (!s) return messageReply(404, "Subscription not found.");
    // An expired subscription was paid for, so it keeps its receipt.
    if (s->state != "succeeded" && s->state != "expired")
      return messageReply(404, "No receipt for an unpaid subscription.");
    // The PDF is made afresh on each request from the stored slug, plan and amount, with the
    // amount cut to whole shillings.
    return Reply::text(
        200,
        makePdf({"OVK receipt " + s->slug,
                 "Plan " + s->plan + ", KES " + std::to_string(static_cast<long long>(s->amount))}),
        "application/pdf");
  });
}

}  // namespace ovk::dev
