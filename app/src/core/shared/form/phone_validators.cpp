/*
 * Builds the two checks of a national number; trimming only decides whether the entry is blank,
 * and the number check gets the text as typed.
 */
#include "core/shared/form/phone_validators.h"

#include "core/platform/phone/phone_numbers.h"

namespace ovk::validators {

Validator phoneRequired() {
  return [](const QString& national) -> std::optional<QString> {
    if (national.trimmed().isEmpty()) return kPhoneRequiredMessage;
    return std::nullopt;
  };
}

Validator validMobile(std::function<QString()> region) {
  return [region = std::move(region)](const QString& national) -> std::optional<QString> {
    // Returns before region() is called, so a blank entry needs no region.
    if (national.trimmed().isEmpty()) return std::nullopt;
    if (!PhoneNumbers::isValidMobile(region(), national)) return kInvalidMobileMessage;
    return std::nullopt;
  };
}

}  // namespace ovk::validators
