#pragma once

// Typed reading and writing of the back end's JSON. Two families of rules:
// strict getters (persisted and account records: a value of another JSON kind
// fails the record) and lenient getters (catalogue and progress records: ids,
// codes and names become texts whatever kind arrives). Every failure is a
// ParseError thrown inside the record layer; services catch it at their
// boundary.

#include "core/json/iso_date.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovk::json {

using Json = nlohmann::ordered_json;

class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nesting deeper than this is refused before a document is built: copying,
// comparing and writing a document recurse once per level, and a reply of
// 100,000 levels would overflow the stack.
inline constexpr int kMaxDepth = 256;

// Decodes JSON text; malformed text, or text nested deeper than kMaxDepth, is
// a ParseError.
Json parse(std::string_view text);
Json parse(const QByteArray& text);

// The object itself; a ParseError naming `what` when it is not an object.
const Json& requireObject(const Json& value, std::string_view what = "record");

// The value under `key`; nullptr when the key is absent or holds null.
const Json* find(const Json& obj, std::string_view key);
// The first of `keys` that is present and not null.
const Json* findFirst(const Json& obj, std::initializer_list<std::string_view> keys);
// The first of `keys` that is present and not null, else the last one; reads
// "phone_no, else phone_number" with the field's own rule.
std::string_view firstKey(const Json& obj, std::initializer_list<std::string_view> keys);

QString toQString(const std::string& utf8);
std::string toStd(const QString& text);

// Text form of a scalar: a string unchanged, an integer as decimal digits, a
// real as the shortest text that reads back the same with at least one digit
// after the point (42.0 stays "42.0"), true/false as words; containers as JSON.
QString textForm(const Json& value);

// --- strict rules (fail on another kind; absent or null gives empty) ---
std::optional<qint64> integer(const Json& obj, std::string_view key);  // JSON integer only
std::optional<QString> text(const Json& obj, std::string_view key);    // JSON string only
std::optional<bool> boolean(const Json& obj, std::string_view key);    // JSON bool only
std::optional<double> real(const Json& obj, std::string_view key);     // any JSON number
// Any number, truncated toward zero.
std::optional<qint64> truncated(const Json& obj, std::string_view key);
// The nested object; nullptr when absent or null; another kind fails.
const Json* object(const Json& obj, std::string_view key);
// The nested array; nullptr when absent or null; another kind fails.
const Json* array(const Json& obj, std::string_view key);

// A JSON text in ISO-8601 form; another kind or a text that is no date fails.
std::optional<DateTime> date(const Json& obj, std::string_view key);

// --- lenient rules ---
// The value's text form parsed as a date; nothing when it does not parse.
std::optional<DateTime> lenientDate(const Json& obj, std::string_view key);
// Text form of the value; empty when absent or null. A list or an object is
// no text (empty, or `fallback`), never JSON text on a screen.
std::optional<QString> textOf(const Json& obj, std::string_view key);
QString textOr(const Json& obj, std::string_view key, const QString& fallback = {});
// A JSON boolean as it is; the string "true" counts as true; any other value,
// or none, is false.
bool flag(const Json& obj, std::string_view key);
// An integer, or a text that parses as a decimal integer; anything else empty.
std::optional<qint64> integerOrText(const Json& obj, std::string_view key);
// Parses "-12" / "+7" / "42"; nothing for anything else.
std::optional<qint64> parseDecimalInteger(const QString& text);

// Reads the objects of an array, skipping items that are not objects.
template <typename T, typename Reader>
std::vector<T> objectsOf(const Json* items, Reader&& read) {
  std::vector<T> out;
  if (items == nullptr) return out;
  if (!items->is_array()) throw ParseError("expected a list");
  for (const auto& item : *items) {
    if (item.is_object()) out.push_back(read(item));
  }
  return out;
}

// The list under `key` of a reply body: missing or null gives no items; items
// that are not objects are skipped; another kind fails.
template <typename T, typename Reader>
std::vector<T> listUnder(const Json& body, std::string_view key, Reader&& read) {
  return objectsOf<T>(find(requireObject(body, "reply"), key), std::forward<Reader>(read));
}

// --- writing ---
// An empty optional is written as JSON null.
Json of(const std::optional<QString>& v);
Json of(const QString& v);
Json of(const std::optional<qint64>& v);
Json of(const std::optional<bool>& v);
Json of(const std::optional<double>& v);
Json of(const std::optional<DateTime>& v);  // ISO-8601 text

// Puts `key` only when the optional holds a value (and, for texts, a non-empty one).
void putIfNotEmpty(Json& body, std::string_view key, const std::optional<QString>& v);
void putIfPresent(Json& body, std::string_view key, const std::optional<QString>& v);

}  // namespace ovk::json
