/*
 * Ties the members of the persisted Lesson to their stored field numbers.
 */
#include "core/models/lesson_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk::persisted {

// The local size and class name have no number here, so they are not stored and must be filled
// again after a load. Media and audio notes share a type, so swapping 2 and 6 would still compile.
LessonAdapter::LessonAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &Lesson::id),
                              vorn::recordField(std::uint8_t(1), &Lesson::title),
                              vorn::recordField(std::uint8_t(2), &Lesson::media),
                              vorn::recordField(std::uint8_t(3), &Lesson::classSubject),
                              vorn::recordField(std::uint8_t(4), &Lesson::lessonable),
                              vorn::recordField(std::uint8_t(5), &Lesson::type),
                              vorn::recordField(std::uint8_t(6), &Lesson::audioNotes)}) {}

}  // namespace ovk::persisted
