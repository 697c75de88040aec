#pragma once

#include "core/json/json.h"

#include <vorn/vorn_object.h>

#include <QString>

#include <optional>

namespace ovk {

// One local row of the legacy lesson history or bookmarks of a user.
struct LessonTracking : vorn::VornObject {
  std::optional<qint64> userId;
  std::optional<qint64> lessonId;
  std::optional<QString> type;  // "history" or "bookmark"
  std::optional<json::DateTime> updatedAt;
  std::optional<bool> isDeleted;  // sent as "is_deleted" by the sync, not in the map form

  json::Json toJson() const;
};

}  // namespace ovk
