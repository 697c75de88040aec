/*
 * Ties each Subject field to the number it is stored under.
 */
#include "core/models/subject_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// Keep each number with its field, since it is the field's place in stored records; a new field
// needs an unused number.
SubjectAdapter::SubjectAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &Subject::id),
                              vorn::recordField(std::uint8_t(1), &Subject::name),
                              vorn::recordField(std::uint8_t(2), &Subject::topicsCount),
                              vorn::recordField(std::uint8_t(3), &Subject::topics),
                              vorn::recordField(std::uint8_t(4), &Subject::hasDownloaded)}) {}

}  // namespace ovk
