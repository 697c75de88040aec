#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// One bookmarked lesson of a profile with its place in the curriculum.
struct BookmarkEntry {
  QString id;
  std::optional<json::DateTime> createdAt;
  QString lessonId, lessonCode, lessonName;
  QString topicId, topicCode, topicName;
  QString unitId, unitCode, unitName;
  QString levelId, levelCode, levelName;

  // A nested object that is missing or null counts as empty; one of another
  // kind fails the reply.
  static BookmarkEntry fromJson(const json::Json& json);
};

}  // namespace ovk
