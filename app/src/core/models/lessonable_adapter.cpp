/*
 * Ties the id and title of Lessonable to the field numbers they are stored under.
 */
#include "core/models/lessonable_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

LessonableAdapter::LessonableAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &Lessonable::id),
                              vorn::recordField(std::uint8_t(1), &Lessonable::title)}) {}

}  // namespace ovk
