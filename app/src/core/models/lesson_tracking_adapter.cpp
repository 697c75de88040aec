/*
 * Ties the members of LessonTracking to their stored field numbers.
 */
#include "core/models/lesson_tracking_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// The deletion mark is stored as field 4 although toJson() omits it, so it outlasts a restart only
// through this list.
LessonTrackingAdapter::LessonTrackingAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &LessonTracking::userId),
                              vorn::recordField(std::uint8_t(1), &LessonTracking::lessonId),
                              vorn::recordField(std::uint8_t(2), &LessonTracking::type),
                              vorn::recordField(std::uint8_t(3), &LessonTracking::updatedAt),
                              vorn::recordField(std::uint8_t(4), &LessonTracking::isDeleted)}) {}

}  // namespace ovk
