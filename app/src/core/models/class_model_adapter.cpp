/*
 * Ties the members of ClassModel to the field numbers they are stored under.
 */
#include "core/models/class_model_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// Keep each number with its member once records exist; if 3 went to another field, stored subjects
// would no longer match it.
ClassModelAdapter::ClassModelAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &ClassModel::id),
                              vorn::recordField(std::uint8_t(1), &ClassModel::name),
                              vorn::recordField(std::uint8_t(2), &ClassModel::subjectsCount),
                              vorn::recordField(std::uint8_t(3), &ClassModel::subjects),
                              vorn::recordField(std::uint8_t(4), &ClassModel::hasDownloaded)}) {}

}  // namespace ovk
