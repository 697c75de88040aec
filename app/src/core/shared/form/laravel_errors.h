#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ovk {

// The field messages of one validation failure (a 422 answer): key = the
// field's request key, or "<row prefix>.<key>" for a field of a numbered row;
// value = the back end's list of messages for it. A form state owns one and
// its field validators end with `get(key)`.
class LaravelErrors {
 public:
  LaravelErrors() = default;
  // `errors` is the "errors" member of a 422 body; anything but an object
  // counts as absent.
  explicit LaravelErrors(const nlohmann::ordered_json& errors);

  // From a decoded 422 answer body: its "errors" member (absent when missing).
  static LaravelErrors fromBody(const nlohmann::ordered_json& body);

  // True when the map is present and holds a key (a cleared key still counts).
  bool any() const;
  // The first message for `field` (under "<prefix>.<field>" first when given).
  std::optional<QString> get(const QString& field, const std::optional<QString>& prefix = std::nullopt) const;
  // Drops the messages of `field` (and of "<prefix>.<field>"); the key stays.
  void clear(const QString& field, const std::optional<QString>& prefix = std::nullopt);

  // Whether `field` holds a message (not cleared).
  bool holds(const QString& field) const;
  // Every key, in the answer's order.
  QStringList keys() const;

 private:
  std::optional<nlohmann::ordered_json> _errors;
};

}  // namespace ovk
