/*
 * Ties the members of ClassSubject to their stored field numbers. The link's header only
 * forward-declares Subject and ClassModel, so their full definitions are included here.
 */
#include "core/models/class_subject_adapter.h"

#include "core/models/class_model.h"
#include "core/models/qt_field_codecs.h"
#include "core/models/subject.h"

namespace ovk {

ClassSubjectAdapter::ClassSubjectAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &ClassSubject::id),
                              vorn::recordField(std::uint8_t(1), &ClassSubject::subject),
                              vorn::recordField(std::uint8_t(2), &ClassSubject::classModel)}) {}

}  // namespace ovk
