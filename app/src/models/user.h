/*
 * Declares the account record that is read with fromJson and written with toJson; its plain fields
 * are optional, so a missing value stays distinct from an empty text, 0 or false.
 */
#pragma once

#include "json/json.h"
#include "models/indirect.h"
#include "models/role.h"

#include <QString>

#include <optional>

namespace ovk {

// Declared by name only: code that looks inside these needs their own headers.
struct School;
struct Subscription;
struct Student;

// The signed-in account, stored as JSON in the secure store.
struct User {
  std::optional<qint64> id;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  std::optional<QString> username;
  std::optional<QString> phoneNo;
  std::optional<bool> status;
  std::optional<bool> paymentStatus;
  std::optional<Role> role;
  Indirect<School> school;
  Indirect<Subscription> subscription;
  Indirect<Student> student;

  static User fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
