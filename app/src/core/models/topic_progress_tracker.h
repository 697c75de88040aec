#pragma once

#include "core/json/json.h"

#include <vorn/vorn_object.h>

#include <QString>

#include <optional>

namespace ovk {

// A user's progress summary of one topic; key "topic-<userId>-<topicId>".
struct TopicProgressTracker : vorn::VornObject {
  std::optional<qint64> id;      // the persisted topic
  std::optional<QString> type;   // "topic"
  std::optional<qint64> opened;  // lessons that have a progress tracker
  std::optional<qint64> total;
  std::optional<qint64> userId;
  std::optional<double> percentage;

  json::Json toJson() const;
};

}  // namespace ovk
