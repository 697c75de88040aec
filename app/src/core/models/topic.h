#pragma once

#include "core/json/json.h"
#include "core/models/file_model.h"
#include "core/models/lesson.h"
#include "core/models/quizz.h"

#include <vorn/value.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ovk::persisted {

// A topic of a subject, with its notes, quiz, lessons and syllabus.
struct Topic : vorn::Record {
  std::optional<qint64> id;
  std::optional<QString> title;
  std::shared_ptr<FileModel> notes;
  std::shared_ptr<Quizz> quiz;
  std::optional<std::vector<std::shared_ptr<Lesson>>> lessons;
  std::optional<std::vector<std::shared_ptr<Quizz>>> quizzes;  // never read from JSON
  std::optional<qint64> lessonsCount;
  std::shared_ptr<FileModel> syllabus;
  // Memory only: not stored.
  std::optional<qint64> videoCount;
  std::optional<qint64> audioCount;
  std::optional<qint64> notesCount;

  static std::shared_ptr<Topic> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk::persisted
