/*
 * Reads an access token with its expiry and writes it back as JSON. The readers build on each
 * other: fromSessionReply checks the access token strictly and then calls fromJson with the given
 * time, while the one-argument fromJson takes that time from the clock. An expiry date in the JSON
 * wins over one derived from the lifetime.
 */
#include "core/models/token.h"

#include "core/platform/clock/clock.h"

#include <QDateTime>

#include <algorithm>

namespace ovk {

namespace {
constexpr qint64 kDefaultLifetimeSeconds = 7 * 24 * 3600;
}

Token Token::fromJson(const json::Json& json) {
  return fromJson(json, json::fromQDateTime(Clock::current()));
}

Token Token::fromJson(const json::Json& json, const json::DateTime& now) {
  json::requireObject(json, "token");
  Token token;
  token.accessToken = json::textOf(json, json::firstKey(json, {"access_token", "token"}));
  token.tokenType = json::textOf(json, "token_type");
  token.expiresIn = json::integerOrText(json, "expires_in");
  // A token written by toJson carries its expiry date; using it here keeps the lifetime from
  // starting again at each reading.
  if (json::find(json, "expiry_date") != nullptr) {
    token.expiryDate = json::lenientDate(json, "expiry_date");
  } else {
    const qint64 seconds = token.expiresIn.value_or(kDefaultLifetimeSeconds);
    // Seconds become microseconds: an "expires_in" of 3600 adds 3,600,000,000 to the current time.
    token.expiryDate = json::DateTime{now.microsecondsSinceEpoch + seconds * 1000000, false};
  }
  return token;
}

Token Token::fromSessionReply(const json::Json& json, const json::DateTime& now) {
  json::requireObject(json, "token");
  const json::Json* access = json::find(json, json::firstKey(json, {"access_token", "token"}));
  // The kind is checked before the conversion to text, so a number is refused, not turned into
  // digits.
  if (access == nullptr || !access->is_string())
    throw json::ParseError("token: \"access_token\": expected a text");
  const QString text = json::textForm(*access);
  const bool control =
      std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
  if (text.isEmpty() || control)
    throw json::ParseError("token: \"access_token\": empty or holding a control character");
  return fromJson(json, now);
}

json::Json Token::toJson() const {
  json::Json out = json::Json::object();
  out["access_token"] = json::of(accessToken);
  out["token_type"] = json::of(tokenType);
  out["expires_in"] = json::of(expiresIn);
  out["expiry_date"] = expiryDate ? json::of(std::optional(expiryDate->toLocal())) : json::Json(nullptr);
  return out;
}

}  // namespace ovk
