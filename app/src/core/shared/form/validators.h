#pragma once

#include "core/shared/form/laravel_errors.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace ovk {

// A field check: the message to show, or nothing when the value passes.
using Validator = std::function<std::optional<QString>(const QString& value)>;

// The standard field checks; a form composes them in its order and the first
// failing one gives the field's message.
namespace validators {

inline const QString kRequiredMessage = QStringLiteral("This field cannot be empty.");
inline const QString kMinLengthMessage =
    QStringLiteral("Value must have a length greater than or equal to 8.");
// The longest password the sign-in page takes; new passwords keep to it.
inline constexpr int kMaxPasswordLength = 20;
inline const QString kMustMatchPassword =
    QStringLiteral("This field value must be same as the password value.");

// Fails on a value that is empty after trimming blanks.
Validator required(const QString& message = kRequiredMessage);
// Fails on a text with fewer than `length` characters.
Validator minLength(int length, const QString& message = kMinLengthMessage);
inline const QString kEmailMessage = QStringLiteral("This field requires a valid email address.");
// Fails on a text that is not one address of the form name@domain.tld.
Validator email(const QString& message = kEmailMessage);
// Fails when the value differs from `other()`.
Validator equalTo(std::function<QString()> other, const QString& message);
// Fails when the value equals `other()`.
Validator differentFrom(std::function<QString()> other, const QString& message);
// The server's first message for `key` in `errors` (read at check time, so a
// form may replace its LaravelErrors after a 422). `errors` must outlive it.
Validator server(const LaravelErrors* errors, const QString& key,
                 std::optional<QString> prefix = std::nullopt);
// Runs `checks` in order; the first message wins.
Validator all(std::vector<Validator> checks);

}  // namespace validators
}  // namespace ovk
