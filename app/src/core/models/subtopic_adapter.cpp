/*
 * Defines the stored layout of a Subtopic, including its nested records.
 */
#include "core/models/subtopic_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// kTypeId can be handed to the base constructor because it is static and needs no finished object.
// Moving a number to another field would mismatch records already stored.
SubtopicAdapter::SubtopicAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &Subtopic::id),
                              vorn::recordField(std::uint8_t(1), &Subtopic::title),
                              vorn::recordField(std::uint8_t(2), &Subtopic::notes),
                              vorn::recordField(std::uint8_t(3), &Subtopic::topic),
                              vorn::recordField(std::uint8_t(4), &Subtopic::lessons),
                              vorn::recordField(std::uint8_t(5), &Subtopic::quizzes)}) {}

}  // namespace ovk
