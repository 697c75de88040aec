/*
 * Ties stored field 0 to a quiz's id and field 1 to its file.
 */
#include "core/models/quizz_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

QuizzAdapter::QuizzAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &Quizz::id),
                              vorn::recordField(std::uint8_t(1), &Quizz::file)}) {}

}  // namespace ovk
