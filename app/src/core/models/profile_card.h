/*
 * Declares the value types behind a profile card: one profile that is always present and three
 * optional summaries, each able to read itself from JSON and write itself back.
 */
#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// A learner profile with its PIN state.
struct ProfileSummary {
  QString id;
  QString name;
  bool hasPin = false;  // only the JSON true counts
  // Read separately from hasPin, so neither value implies the other.
  std::optional<json::DateTime> pinSetAt;

  static ProfileSummary fromJson(const json::Json& json);
  json::Json toJson() const;
};

struct ProgramSummary {
  QString id;
  std::optional<QString> code;
  QString name;
  qint64 unitsCount = 0;

  static ProgramSummary fromJson(const json::Json& json);
  json::Json toJson() const;
};

struct ProgressSummary {
  qint64 completedLessons = 0;
  // Nothing keeps completedLessons at or below this, and 0 is possible, so check before dividing.
  qint64 totalLessons = 0;

  static ProgressSummary fromJson(const json::Json& json);
  json::Json toJson() const;
};

struct SubscriptionSummary {
  QString id;
  std::optional<QString> plan;
  std::optional<QString> status;
  std::optional<json::DateTime> startDate;
  std::optional<json::DateTime> endDate;
  bool autoRenew = false;
  // Taken from the JSON as sent, not worked out from endDate.
  qint64 daysRemaining = 0;
  std::optional<QString> source;

  static SubscriptionSummary fromJson(const json::Json& json);
  json::Json toJson() const;
};

// One learner profile as the profile chooser lists it.
struct ProfileCard {
  ProfileSummary profile;
  // Empty when the JSON has no object under that key.
  std::optional<ProgramSummary> program;
  std::optional<ProgressSummary> progress;
  std::optional<SubscriptionSummary> subscription;

  static ProfileCard fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
