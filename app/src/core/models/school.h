/*
 * Holds a school's contact data, status, counts and nested records, with optional fields keeping
 * "not given" apart from zero or false.
 */
#pragma once

#include "core/json/json.h"
#include "core/models/indirect.h"
#include "core/models/record_id.h"

#include <QString>

#include <optional>

namespace ovk {

struct County;
// Declared only, because Subscription in turn holds a School and the two headers could not include
// each other.
struct Subscription;

// The administrator's school or group.
struct School {
  RecordId id;
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<QString> phoneNo;
  std::optional<QString> email;
  bool status = false;
  std::optional<bool> paymentStatus;
  std::optional<QString> subscriptionStatus;
  Indirect<Subscription> subscription;
  Indirect<County> county;
  std::optional<qint64> studentsCount;
  std::optional<qint64> teachersCount;
  std::optional<qint64> usersCount;
  std::optional<qint64> transactionsCount;
  std::optional<qint64> subscriptionsCount;
  std::optional<qint64> notesCount;

  static School fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
