/*
 * Reads topics with their progress and media, and works out how much of a topic is done.
 * Topic::fromJson hands nested values to TopicProgress, MediaSummary and LessonMedia. The with
 * methods return changed copies and leave the original as it was, and fraction() derives the share
 * from the counts on each call.
 */
#include "core/models/lookups/topic.h"

#include <algorithm>

namespace ovk {

namespace {

qint64 firstCount(const json::Json& json, std::string_view key, std::string_view fallbackKey) {
  // A 0 under the first key is a real count and ends the search; the fallback key is read only
  // when the first yields no number.
  if (auto v = json::truncated(json, key)) return *v;
  return json::truncated(json, fallbackKey).value_or(0);
}

std::optional<LessonMedia> firstOfType(const std::vector<LessonMedia>& media, const QString& type) {
  const auto it =
      std::find_if(media.begin(), media.end(), [&](const LessonMedia& m) { return m.mediaType == type; });
  if (it == media.end()) return std::nullopt;
  return *it;
}

}  // namespace

TopicProgress TopicProgress::fromJson(const json::Json& json) {
  json::requireObject(json, "topic progress");
  return {firstCount(json, "completed", "completed_lessons"), firstCount(json, "total", "total_lessons"),
          json::real(json, "fractional_completed")};
}

TopicProgress TopicProgress::withFractional(std::optional<double> value) const {
  // Passing no value makes fraction() go back to the whole completed count.
  return {completed, total, value};
}

double TopicProgress::fraction() const {
  if (total == 0) return 0;
  // With completed 3, total 4 and a fractional 3.5 the result is 0.875 instead of 0.75; 5 of 4 is
  // clamped to 1.
  const double done = fractionalCompleted.value_or(double(completed));
  return std::clamp(done / double(total), 0.0, 1.0);
}

namespace catalogue {

Topic Topic::fromJson(const json::Json& json) {
  json::requireObject(json, "topic");
  Topic topic;
  topic.id = json::textOr(json, "id");
  topic.code = json::textOr(json, "code");
  topic.name = json::textOr(json, "name");
  topic.lessonsCount = json::truncated(json, "lessons_count").value_or(0);
  topic.mediaSummary = MediaSummary::under(json, "media_summary");
  if (const json::Json* progress = json::object(json, "progress"))
    topic.progress = TopicProgress::fromJson(*progress);
  topic.media = LessonMedia::listUnder(json, "media");
  return topic;
}

Topic Topic::withProgress(std::optional<TopicProgress> value) const {
  Topic copy = *this;
  copy.progress = value;
  return copy;
}

std::optional<LessonMedia> Topic::syllabusMedia() const {
  return firstOfType(media, QStringLiteral("SYLLABUS"));
}
std::optional<LessonMedia> Topic::notesMedia() const { return firstOfType(media, QStringLiteral("NOTES")); }

}  // namespace catalogue
}  // namespace ovk
