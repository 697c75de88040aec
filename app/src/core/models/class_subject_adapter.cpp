#include "models/class_subject_adapter.h"

#include "models/class_model.h"
#include "models/qt_field_codecs.h"
#include "models/subject.h"

namespace ovk {

ClassSubjectAdapter::ClassSubjectAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &ClassSubject::id),
                              vorn::recordField(std::uint8_t(1), &ClassSubject::subject),
                              vorn::recordField(std::uint8_t(2), &ClassSubject::classModel)}) {}

}  // namespace ovk
