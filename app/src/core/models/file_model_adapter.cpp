/*
 * Ties the members of FileModel to their stored field numbers, including three that its JSON form
 * lacks.
 */
#include "core/models/file_model_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// Fields 6, 7 and 8 (local path, reserved text, expiry) are kept through this list alone, not
// through toJson(). Field 7 holds its place in the layout: dropping it and moving the later ones
// up would put the expiry date under the reserved text's number.
FileModelAdapter::FileModelAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &FileModel::id),
                              vorn::recordField(std::uint8_t(1), &FileModel::name),
                              vorn::recordField(std::uint8_t(2), &FileModel::size),
                              vorn::recordField(std::uint8_t(3), &FileModel::mimeType),
                              vorn::recordField(std::uint8_t(4), &FileModel::path),
                              vorn::recordField(std::uint8_t(5), &FileModel::type),
                              vorn::recordField(std::uint8_t(6), &FileModel::localPath),
                              vorn::recordField(std::uint8_t(7), &FileModel::reservedText),
                              vorn::recordField(std::uint8_t(8), &FileModel::expiresAt),
                              vorn::recordField(std::uint8_t(9), &FileModel::slug),
                              vorn::recordField(std::uint8_t(10), &FileModel::fileType)}) {}

}  // namespace ovk
