#pragma once

#include "core/shared/form/validators.h"

#include <functional>

// The phone entry's checks of the national number.
namespace ovk::validators {

inline const QString kPhoneRequiredMessage = QStringLiteral("This field cannot be empty");
inline const QString kInvalidMobileMessage = QStringLiteral("Invalid mobile phone number");

// Fails when the national part is empty after trimming.
Validator phoneRequired();
// Lets a blank entry through (phoneRequired is the check for that); any other
// national part must be a mobile number valid in `region()`, asked for each
// time the check runs.
Validator validMobile(std::function<QString()> region);

}  // namespace ovk::validators
