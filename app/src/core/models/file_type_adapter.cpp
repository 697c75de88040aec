/*
 * Ties the three members of FileType to the field numbers they are stored under; numbers and
 * members must stay paired.
 */
#include "core/models/file_type_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

FileTypeAdapter::FileTypeAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &FileType::id),
                              vorn::recordField(std::uint8_t(1), &FileType::name),
                              vorn::recordField(std::uint8_t(2), &FileType::slug)}) {}

}  // namespace ovk
