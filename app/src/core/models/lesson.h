#pragma once

#include "core/json/json.h"
#include "core/models/class_subject.h"
#include "core/models/file_model.h"
#include "core/models/lessonable.h"

#include <vorn/value.h>

#include <QString>

#include <memory>
#include <optional>

namespace ovk::persisted {

// One lesson of the legacy content tree with its media file and audio notes.
struct Lesson : vorn::Record {
  std::optional<qint64> id;
  std::optional<QString> title;
  std::shared_ptr<FileModel> media;
  std::shared_ptr<ClassSubject> classSubject;
  std::shared_ptr<Lessonable> lessonable;
  std::optional<QString> type;  // "topic" is treated apart by the legacy viewer
  std::shared_ptr<FileModel> audioNotes;
  // Memory only, filled for the list of lessons with downloaded files.
  std::optional<double> localSize;
  std::optional<QString> className;

  static std::shared_ptr<Lesson> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk::persisted
