#include "core/models/password_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// Field 6 held the password in records of earlier versions: it is read (for
// the migration to the secure store) and never written.
PasswordAdapter::PasswordAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &Password::id),
                              vorn::recordField(std::uint8_t(1), &Password::firstName),
                              vorn::recordField(std::uint8_t(2), &Password::lastName),
                              vorn::recordField(std::uint8_t(3), &Password::email),
                              vorn::recordField(std::uint8_t(4), &Password::username),
                              vorn::recordField(std::uint8_t(5), &Password::phoneNo),
                              vorn::readOnlyField(std::uint8_t(6), &Password::password)}) {}

}  // namespace ovk
