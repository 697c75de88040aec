#pragma once

#include "core/json/json.h"
#include "core/models/file_model.h"
#include "core/models/lesson.h"
#include "core/models/quizz.h"
#include "core/models/topic.h"

#include <vorn/value.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// A subdivision of a topic; only ever read from a box (no JSON reader).
struct Subtopic : vorn::Record {
  std::optional<qint64> id;
  std::optional<QString> title;
  std::shared_ptr<FileModel> notes;
  std::shared_ptr<persisted::Topic> topic;
  std::optional<std::vector<std::shared_ptr<persisted::Lesson>>> lessons;
  std::optional<std::vector<std::shared_ptr<Quizz>>> quizzes;

  json::Json toJson() const;
};

}  // namespace ovk
