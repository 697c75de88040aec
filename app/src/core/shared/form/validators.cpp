/*
 * Each factory returns a closure that owns copies of its message and arguments, except server(),
 * which keeps a bare pointer to the errors. all() chains such closures into one.
 */
#include "core/shared/form/validators.h"

#include <QRegularExpression>

namespace ovk::validators {

Validator required(const QString& message) {
  return [message](const QString& value) -> std::optional<QString> {
    if (value.trimmed().isEmpty()) return message;
    return std::nullopt;
  };
}

Validator minLength(int length, const QString& message) {
  return [length, message](const QString& value) -> std::optional<QString> {
    // Counts UTF-16 units without trimming: with length 8, seven letters fail and eight pass, and
    // spaces count too.
    if (value.size() < length) return message;
    return std::nullopt;
  };
}

Validator email(const QString& message) {
  return [message](const QString& value) -> std::optional<QString> {
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    if (!address.match(value.trimmed()).hasMatch()) return message;
    return std::nullopt;
  };
}

Validator equalTo(std::function<QString()> other, const QString& message) {
  return [other = std::move(other), message](const QString& value) -> std::optional<QString> {
    if (value != other()) return message;
    return std::nullopt;
  };
}

Validator differentFrom(std::function<QString()> other, const QString& message) {
  return [other = std::move(other), message](const QString& value) -> std::optional<QString> {
    if (value == other()) return message;
    return std::nullopt;
  };
}

Validator server(const LaravelErrors* errors, const QString& key, std::optional<QString> prefix) {
  // Ignores the value, so the message stays until the errors are cleared or replaced, even if the
  // text changes.
  return [errors, key, prefix = std::move(prefix)](const QString&) { return errors->get(key, prefix); };
}

Validator all(std::vector<Validator> checks) {
  return [checks = std::move(checks)](const QString& value) -> std::optional<QString> {
    for (const auto& check : checks) {
      // Calling an empty std::function would throw, so unset checks are skipped.
      if (!check) continue;
      if (auto message = check(value)) return message;
    }
    return std::nullopt;
  };
}

}  // namespace ovk::validators
