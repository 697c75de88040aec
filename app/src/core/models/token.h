#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// The session's access token as the back end sends it and the secure store
// keeps it.
struct Token {
  std::optional<QString> accessToken;
  std::optional<QString> tokenType;
  std::optional<qint64> expiresIn;  // seconds
  std::optional<json::DateTime> expiryDate;

  // Without "expiry_date" the token expires `expiresIn` seconds (else 7 days)
  // after `now`, the moment of reading.
  static Token fromJson(const json::Json& json);
  static Token fromJson(const json::Json& json, const json::DateTime& now);
  // The token of a session reply (sign-in, refresh): as fromJson, and the
  // access token must be a non-empty JSON text without control characters.
  static Token fromSessionReply(const json::Json& json, const json::DateTime& now);
  json::Json toJson() const;
};

}  // namespace ovk
