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

  // The nested lesson, topic, unit, level and programme may each be absent or
  // null, which leaves their fields empty; one that is there but is no object
  // throws a ParseError, failing the whole reply.
  static BookmarkEntry fromJson(const json::Json& json);
};

}  // namespace ovk
