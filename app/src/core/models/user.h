#pragma once

#include "core/json/json.h"
#include "core/models/indirect.h"
#include "core/models/role.h"

#include <QString>

#include <optional>

namespace ovk {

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
  // The user of a session reply (sign-in, the current user): as fromJson,
  // and its id, which owns the local records, must be an integer or a text
  // holding one. A name that came with bytes that are no UTF-8 keeps the
  // replacement character and is reported once on the console.
  static User fromSessionReply(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
