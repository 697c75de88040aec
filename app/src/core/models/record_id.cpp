/*
 * Reads an id into either a number or a text, never both: "42" becomes the number 42, "a7" stays
 * text, and a value of another kind, such as true, leaves the id empty.
 */
#include "core/models/record_id.h"

namespace ovk {

RecordId RecordId::read(const json::Json& object, std::string_view key) {
  RecordId id;
  const json::Json* v = json::find(object, key);
  if (v == nullptr) return id;
  if (v->is_number_integer()) {
    id.number = json::integerOrText(object, key);
  } else if (v->is_string()) {
    const QString raw = json::textForm(*v);
    id.number = json::parseDecimalInteger(raw);
    if (!id.number) id.text = raw;
  }
  return id;
}

json::Json RecordId::toJson() const {
  if (number) return *number;
  return json::of(text);
}

QString RecordId::toText() const {
  if (text) return *text;
  if (number) return QString::number(*number);
  return {};
}

}  // namespace ovk
