#pragma once

#include "core/json/json.h"
#include "core/models/indirect.h"
#include "core/models/record_id.h"

#include <QString>

#include <optional>

namespace ovk {

struct User;

struct Student {
  RecordId id;
  std::optional<QString> admissionNumber;
  std::optional<bool> status;
  Indirect<User> user;

  static Student fromJson(const json::Json& json);
  json::Json toJson() const;

  // The text id, else the numeric id as decimal text, else "".
  QString identifier() const { return id.toText(); }
};

}  // namespace ovk
