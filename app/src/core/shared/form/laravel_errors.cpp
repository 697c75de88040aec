/*
 * Looks up messages in a JSON object keyed by field. get() asks holds() before it calls at(),
 * which would throw on a missing key, and clear() overwrites with null, which holds() treats as no
 * message.
 */
#include "core/shared/form/laravel_errors.h"

namespace ovk {
namespace {

using Json = nlohmann::ordered_json;

std::string key(const QString& field) { return field.toStdString(); }

// The first message of one value: a list's first text, or a lone text.
std::optional<QString> firstOf(const Json& value) {
  const Json* first = &value;
  if (value.is_array()) {
    if (value.empty()) return std::nullopt;
    first = &value.front();
  }
  if (first->is_string()) return QString::fromStdString(first->get<std::string>());
  // Null and nested values give no message; a number or boolean becomes its JSON text, so 12 gives
  // "12".
  if (first->is_null() || first->is_array() || first->is_object()) return std::nullopt;
  return QString::fromStdString(first->dump());
}

}  // namespace

LaravelErrors::LaravelErrors(const Json& errors) {
  if (errors.is_object()) _errors = errors;
}

LaravelErrors LaravelErrors::fromBody(const Json& body) {
  if (body.is_object() && body.contains("errors")) return LaravelErrors(body.at("errors"));
  return LaravelErrors();
}

bool LaravelErrors::any() const { return _errors.has_value() && !_errors->empty(); }

bool LaravelErrors::holds(const QString& field) const {
  if (!any()) return false;
  const auto it = _errors->find(key(field));
  return it != _errors->end() && !it->is_null();
}

std::optional<QString> LaravelErrors::get(const QString& field, const std::optional<QString>& prefix) const {
  if (!any()) return std::nullopt;
  // With prefix "rows.2" and field "name", "rows.2.name" is tried first, and plain "name" only if
  // that key is missing or null. An empty list under the prefixed key still counts as held, so it
  // gives nothing and "name" is not tried.
  if (prefix && holds(*prefix + QLatin1Char('.') + field)) {
    return firstOf(_errors->at(key(*prefix + QLatin1Char('.') + field)));
  }
  if (holds(field)) return firstOf(_errors->at(key(field)));
  return std::nullopt;
}

void LaravelErrors::clear(const QString& field, const std::optional<QString>& prefix) {
  if (!any()) return;
  if (prefix && holds(*prefix + QLatin1Char('.') + field)) {
    (*_errors)[key(*prefix + QLatin1Char('.') + field)] = nullptr;
  }
  (*_errors)[key(field)] = nullptr;
}

QStringList LaravelErrors::keys() const {
  QStringList out;
  if (!_errors) return out;
  for (const auto& item : _errors->items()) out.append(QString::fromStdString(item.key()));
  return out;
}

}  // namespace ovk
