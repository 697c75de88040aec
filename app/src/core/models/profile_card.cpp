/*
 * Converts a learner's profile card between JSON and structs, with ProfileCard handing each part
 * to its own summary type. Reading insists that the card itself is an object but is tolerant about
 * program, progress and subscription, which are dropped when they are not objects. Writing leaves
 * out unset optional values yet keeps plain counts and flags, so an absent part stays absent after
 * a round trip.
 */
#include "core/models/profile_card.h"

namespace ovk {

namespace {

bool isJsonTrue(const json::Json& json, std::string_view key) {
  const json::Json* v = json::find(json, key);
  // The type is tested before get<bool>, so 1, "true" and null read as false instead of being
  // converted.
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

// A summary read only from an object; any other value leaves it out.
template <typename T>
std::optional<T> summaryOf(const json::Json& json, std::string_view key) {
  const json::Json* v = json::find(json, key);
  // Checked here because T::fromJson calls requireObject: "program": [] then gives no program
  // instead of failing the whole card.
  if (v == nullptr || !v->is_object()) return std::nullopt;
  return T::fromJson(*v);
}

}  // namespace

ProfileSummary ProfileSummary::fromJson(const json::Json& json) {
  json::requireObject(json, "profile");
  ProfileSummary p;
  p.id = json::textOr(json, "id");
  p.name = json::textOr(json, "name");
  p.hasPin = isJsonTrue(json, "has_pin");
  p.pinSetAt = json::lenientDate(json, "pin_set_at");
  return p;
}

json::Json ProfileSummary::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["name"] = json::of(name);
  out["has_pin"] = hasPin;
  // Left out rather than written as null; has_pin above is written even when false.
  if (pinSetAt) out["pin_set_at"] = json::of(pinSetAt);
  return out;
}

ProgramSummary ProgramSummary::fromJson(const json::Json& json) {
  json::requireObject(json, "program");
  ProgramSummary p;
  p.id = json::textOr(json, "id");
  p.code = json::textOf(json, "code");
  p.name = json::textOr(json, "name");
  p.unitsCount = json::truncated(json, "units_count").value_or(0);
  return p;
}

json::Json ProgramSummary::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  if (code) out["code"] = json::of(code);
  out["name"] = json::of(name);
  out["units_count"] = unitsCount;
  return out;
}

ProgressSummary ProgressSummary::fromJson(const json::Json& json) {
  json::requireObject(json, "progress");
  ProgressSummary p;
  // An absent count becomes 0, so after reading, "none sent" and "zero lessons" look the same.
  p.completedLessons = json::truncated(json, "completed_lessons").value_or(0);
  p.totalLessons = json::truncated(json, "total_lessons").value_or(0);
  return p;
}

json::Json ProgressSummary::toJson() const {
  json::Json out = json::Json::object();
  out["completed_lessons"] = completedLessons;
  out["total_lessons"] = totalLessons;
  return out;
}

SubscriptionSummary SubscriptionSummary::fromJson(const json::Json& json) {
  json::requireObject(json, "subscription");
  SubscriptionSummary s;
  s.id = json::textOr(json, "id");
  s.plan = json::textOf(json, "plan");
  s.status = json::textOf(json, "status");
  s.startDate = json::lenientDate(json, "start_date");
  s.endDate = json::lenientDate(json, "end_date");
  s.autoRenew = isJsonTrue(json, "auto_renew");
  s.daysRemaining = json::truncated(json, "days_remaining").value_or(0);
  s.source = json::textOf(json, "source");
  return s;
}

json::Json SubscriptionSummary::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  // The optional texts and dates appear only when set, but days_remaining is written even at 0,
  // which can also mean that none was sent.
  if (plan) out["plan"] = json::of(plan);
  if (status) out["status"] = json::of(status);
  if (startDate) out["start_date"] = json::of(startDate);
  if (endDate) out["end_date"] = json::of(endDate);
  out["auto_renew"] = autoRenew;
  out["days_remaining"] = daysRemaining;
  if (source) out["source"] = json::of(source);
  return out;
}

ProfileCard ProfileCard::fromJson(const json::Json& json) {
  json::requireObject(json, "profile card");
  ProfileCard card;
  const json::Json* profile = json::object(json, "profile");
  // A card without a profile still loads: the empty object passes requireObject and gives an empty
  // id and name and no PIN. The temporary lives until the call ends, which is enough because
  // fromJson returns its result by value.
  card.profile = ProfileSummary::fromJson(profile != nullptr ? *profile : json::Json::object());
  card.program = summaryOf<ProgramSummary>(json, "program");
  card.progress = summaryOf<ProgressSummary>(json, "progress");
  card.subscription = summaryOf<SubscriptionSummary>(json, "subscription");
  return card;
}

json::Json ProfileCard::toJson() const {
  json::Json out = json::Json::object();
  out["profile"] = profile.toJson();
  if (program) out["program"] = program->toJson();
  if (progress) out["progress"] = progress->toJson();
  if (subscription) out["subscription"] = subscription->toJson();
  return out;
}

}  // namespace ovk
