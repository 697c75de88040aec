/*
 * Declares the plain record of one transaction, with a function that reads it from JSON and one
 * that writes it back.
 */
#pragma once

#include "core/json/json.h"
#include "core/models/indirect.h"
#include "core/models/record_id.h"

#include <QString>

#include <optional>

namespace ovk {

// Forward declarations do here because Indirect holds these records; code that builds or writes
// them includes their full headers, as transaction.cpp does.
struct School;
struct Subscription;
struct User;

// One billing transaction of a school.
struct Transaction {
  RecordId id;
  std::optional<QString> code;
  std::optional<QString> planName;
  std::optional<QString> profileName;
  std::optional<qint64> amount;
  std::optional<qint64> amountReceived;
  std::optional<QString> amountRolledOver;
  std::optional<QString> receiptNo;
  std::optional<QString> phoneNo;
  std::optional<QString> firstName;
  std::optional<QString> middleName;
  std::optional<QString> lastName;
  // Unset means the status was missing or neither a boolean nor a text.
  std::optional<bool> status;
  std::optional<QString> paymentMethod;
  std::optional<QString> currency;
  Indirect<School> school;
  Indirect<Subscription> subscription;
  Indirect<User> user;
  std::optional<json::DateTime> createdAt;

  static Transaction fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
