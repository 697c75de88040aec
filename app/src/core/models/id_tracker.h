#pragma once

#include "core/json/json.h"

#include <vorn/value.h>

#include <QString>

#include <optional>

namespace ovk {

// Which class, subject, topic or lesson of the legacy content tree was active
// last for a user; stored in "idTracker" under "<name>_<userId>".
struct IdTracker : vorn::Record {
  std::optional<qint64> userId;  // 0 when no user is signed in
  std::optional<QString> name;   // "class", "subject", "topic" or "lesson"
  std::optional<qint64> id;

  json::Json toJson() const;
};

}  // namespace ovk
