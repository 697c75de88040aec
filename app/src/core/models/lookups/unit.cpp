/*
 * Reads a unit and its media counts; a missing summary becomes all zeros through
 * MediaSummary::under, so a Unit needs no optional there.
 */
#include "core/models/lookups/unit.h"

namespace ovk {

MediaSummary MediaSummary::fromJson(const json::Json& json) {
  json::requireObject(json, "media summary");
  const auto count = [&](std::string_view key) { return json::truncated(json, key).value_or(0); };
  // Filled by position: all six are qint64, so a changed field order in MediaSummary would still
  // compile and mix up the counts.
  return {count("READ_NOTES"), count("READ_NOTES_AI"), count("AUDIO"),
          count("AUDIO_AI"),   count("VIDEO"),         count("VIDEO_AI")};
}

MediaSummary MediaSummary::under(const json::Json& json, std::string_view key) {
  const json::Json* summary = json::object(json, key);
  return summary != nullptr ? fromJson(*summary) : empty();
}

Unit Unit::fromJson(const json::Json& json) {
  json::requireObject(json, "unit");
  return {json::textOr(json, "id"), json::textOr(json, "name"), MediaSummary::under(json, "media_summary")};
}

}  // namespace ovk
