/*
 * Defines which Topic fields are stored and under which numbers.
 */
#include "core/models/topic_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk::persisted {

// Stored values are matched to fields by these numbers, so they must not be swapped or reused. The
// quizzes list has its place here although the JSON methods do not touch it.
TopicAdapter::TopicAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &Topic::id),
                              vorn::recordField(std::uint8_t(1), &Topic::title),
                              vorn::recordField(std::uint8_t(2), &Topic::notes),
                              vorn::recordField(std::uint8_t(3), &Topic::quiz),
                              vorn::recordField(std::uint8_t(4), &Topic::lessons),
                              vorn::recordField(std::uint8_t(5), &Topic::quizzes),
                              vorn::recordField(std::uint8_t(6), &Topic::lessonsCount),
                              vorn::recordField(std::uint8_t(7), &Topic::syllabus)}) {}

}  // namespace ovk::persisted
