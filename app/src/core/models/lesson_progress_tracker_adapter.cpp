/*
 * Ties the members of LessonProgressTracker to their stored field numbers.
 */
#include "core/models/lesson_progress_tracker_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// Fields 1 to 3 are all optional booleans, so exchanging two of them would compile and silently
// mix up video, audio and notes in marks already stored.
LessonProgressTrackerAdapter::LessonProgressTrackerAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &LessonProgressTracker::id),
                              vorn::recordField(std::uint8_t(1), &LessonProgressTracker::video),
                              vorn::recordField(std::uint8_t(2), &LessonProgressTracker::audio),
                              vorn::recordField(std::uint8_t(3), &LessonProgressTracker::readNotes),
                              vorn::recordField(std::uint8_t(4), &LessonProgressTracker::userId),
                              vorn::recordField(std::uint8_t(5), &LessonProgressTracker::percentage)}) {}

}  // namespace ovk
