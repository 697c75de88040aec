#pragma once

#include "core/json/json.h"

#include <QString>

namespace ovk {

// Counts per media type (notes, audio and video, each also in its AI kind)
// for a unit or a topic; a count the reply leaves out or sets to null is 0.
struct MediaSummary {
  qint64 readNotes = 0;
  qint64 readNotesAi = 0;
  qint64 audio = 0;
  qint64 audioAi = 0;
  qint64 video = 0;
  qint64 videoAi = 0;

  static MediaSummary empty() { return {}; }
  static MediaSummary fromJson(const json::Json& json);
  // The summary under `key`; all zero when absent or null.
  static MediaSummary under(const json::Json& json, std::string_view key);
};

struct Unit {
  QString id;
  QString name;
  MediaSummary mediaSummary;

  static Unit fromJson(const json::Json& json);
};

}  // namespace ovk
