#pragma once

#include "core/shared/form/validators.h"

#include <functional>

// The phone entry's checks of the national number.
namespace ovk::validators {

inline const QString kPhoneRequiredMessage = QStringLiteral("This field cannot be empty");
inline const QString kInvalidMobileMessage = QStringLiteral("Invalid mobile phone number");

// Fails when the national part is empty after trimming.
Validator phoneRequired();
// Fails on a non-empty national part that is not a valid mobile number of `region()`.
Validator validMobile(std::function<QString()> region);

}  // namespace ovk::validators
