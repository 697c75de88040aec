/*
 * Turns JSON text into values the models can read, and model values back into JSON. parse() runs
 * DepthCheck over the text before it builds the tree, and reports excess depth and malformed text
 * alike as ParseError. The readers go through find(), which treats a JSON null like a missing key.
 * Strict ones such as integer, text and date throw a ParseError naming the key when the kind is
 * wrong, while lenient ones such as textOf, flag and integerOrText convert what they can or fall
 * back. The of and putIf functions write values out.
 */
#include "json/json.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ovk::json {

namespace {

[[noreturn]] void fail(std::string_view key, std::string_view expected) {
  throw ParseError("\"" + std::string(key) + "\": expected " + std::string(expected));
}

// The caller must have checked that the value is an integer. The parser stores non-negative
// numbers as unsigned, so those above the qint64 maximum have to be refused before the cast, which
// would otherwise turn them negative.
qint64 integerValue(const Json& v, std::string_view key) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) fail(key, "an integer in range");
    return static_cast<qint64>(u);
  }
  return v.get<qint64>();
}

qint64 truncatedValue(const Json& v, std::string_view key) {
  if (v.is_number_integer()) return integerValue(v, key);
  // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The range check below must
  // come before the cast, since casting a double that does not fit is undefined; written as a
  // negated test, it refuses NaN too.
  const double d = std::trunc(v.get<double>());
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) fail(key, "a number in range");
  return static_cast<qint64>(d);
}

QString realText(double d) {
  char buf[64];
  const double magnitude = std::fabs(d);
  // Plain digits are used from 1e-7 up to, but not including, 1e21, and an exponent outside that
  // range. This also bounds the length of the fixed form, which keeps it well within the
  // 64-character buffer.
  const bool fixed = magnitude == 0 || (magnitude >= 1e-7 && magnitude < 1e21);
  const auto res = fixed ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string out(buf, res.ptr);
  // Keeps a real recognisable as one: 5.0 is printed by to_chars as "5" and leaves here as "5.0".
  if (fixed && out.find('.') == std::string::npos) out += ".0";
  return QString::fromStdString(out);
}

// Counts nesting without building anything and stops at the first
// container past kMaxDepth. (nlohmann's parser callback would do it in one
// pass, but its parser turns quadratic on long arrays.)
class DepthCheck final : public nlohmann::json_sax<Json> {
 public:
  bool tooDeep() const { return _tooDeep; }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  // Malformed text is reported by the parse that follows.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool open() {
    // Exactly kMaxDepth open containers are allowed; the next one sets the flag. Returning false
    // stops the parser at once, so the flag stays set for parse() to read.
    _tooDeep = ++_depth > kMaxDepth;
    return !_tooDeep;
  }
  bool close() {
    --_depth;
    return true;
  }

  int _depth = 0;
  bool _tooDeep = false;
};

}  // namespace

Json parse(std::string_view text) {
  DepthCheck depth;
  // sax_parse also gives false for malformed text, so the flag decides which case it is. Malformed
  // text goes on to the real parse below, whose message says what is wrong.
  if (!Json::sax_parse(text.begin(), text.end(), &depth) && depth.tooDeep()) {
    throw ParseError("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw ParseError(std::string("malformed JSON: ") + e.what());
  }
}

Json parse(const QByteArray& text) { return parse(std::string_view(text.constData(), size_t(text.size()))); }

// Gives back the same reference it was handed, so the argument must outlive the use of the result.
const Json& requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) throw ParseError(std::string(what) + ": expected a JSON object");
  return value;
}

// Anything but an object has no keys here and gives nullptr instead of an exception. The pointer
// leads into obj and is good only while obj lives and is not changed.
const Json* find(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// Order is priority: the first key with a non-null value wins, so an earlier key holding null does
// not hide a later one.
const Json* findFirst(const Json& obj, std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) {
    if (const Json* v = find(obj, key)) return v;
  }
  return nullptr;
}

std::string_view firstKey(const Json& obj, std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) {
    if (find(obj, key) != nullptr) return key;
  }
  // With none of the keys present the last one is named, so a caller still has a key to look up or
  // report. The list must not be empty.
  return *(keys.end() - 1);
}

QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string toStd(const QString& text) { return text.toStdString(); }

QString textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return toQString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
      return QString::number(value.get<qint64>());
    // Unsigned values have their own case because those above the qint64 maximum would print as
    // negative numbers through the signed one.
    case Json::value_t::number_unsigned:
      return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
      return realText(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
      return QStringLiteral("null");
    default:
      // Objects and lists come out as compact JSON text.
      return toQString(value.dump());
  }
}

std::optional<qint64> integer(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  // The test goes by how the number was written: 5 passes, while 5.0 is stored as a real and
  // fails. truncated() is the reader that takes both.
  if (!v->is_number_integer()) fail(key, "an integer");
  return integerValue(*v, key);
}

std::optional<QString> text(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) fail(key, "a text");
  return toQString(v->get_ref<const std::string&>());
}

std::optional<bool> boolean(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) fail(key, "true or false");
  return v->get<bool>();
}

std::optional<double> real(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) fail(key, "a number");
  return v->get<double>();
}

std::optional<qint64> truncated(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) fail(key, "a number");
  return truncatedValue(*v, key);
}

// A missing key or a null gives nullptr, which callers must check; only a present value of another
// kind throws.
const Json* object(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v != nullptr && !v->is_object()) fail(key, "an object");
  return v;
}

const Json* array(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v != nullptr && !v->is_array()) fail(key, "a list");
  return v;
}

std::optional<DateTime> date(const Json& obj, std::string_view key) {
  const std::optional<QString> raw = text(obj, key);
  if (!raw) return std::nullopt;
  auto parsed = parseIsoDate(*raw);
  if (!parsed) fail(key, "an ISO-8601 date");
  return parsed;
}

std::optional<DateTime> lenientDate(const Json& obj, std::string_view key) {
  // Reads through textOf, not text, so a number or a malformed date yields nothing where date()
  // would throw.
  const std::optional<QString> raw = textOf(obj, key);
  return raw ? parseIsoDate(*raw) : std::nullopt;
}

std::optional<QString> textOf(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  return textForm(*v);
}

QString textOr(const Json& obj, std::string_view key, const QString& fallback) {
  return textOf(obj, key).value_or(fallback);
}

std::optional<QString> nameOf(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  // Unlike textOf, an object or list counts as no name, so raw JSON does not end up where a name
  // is shown. A number still does: 7 gives "7".
  if (v == nullptr || v->is_structured()) return std::nullopt;
  return textForm(*v);
}

QString nameOr(const Json& obj, std::string_view key, const QString& fallback) {
  return nameOf(obj, key).value_or(fallback);
}

bool flag(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return false;
  if (v->is_boolean()) return v->get<bool>();
  // Only the exact lower-case text counts; "TRUE", "1" and the number 1 are all false.
  return v->is_string() && v->get_ref<const std::string&>() == "true";
}

std::optional<qint64> parseDecimalInteger(const QString& text) {
  const std::string s = text.toStdString();
  std::string_view digits(s);
  // from_chars takes a minus but no plus, so one leading plus is removed by hand. "+-5" must then
  // be refused explicitly, or it would read as -5.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  if (digits.empty() || (plus && digits.front() == '-')) return std::nullopt;
  qint64 out = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  // The whole text has to be used up: "12x" stops at the x and gives nothing, as do a blank before
  // or after the digits and a number too large for qint64.
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
  return out;
}

std::optional<qint64> integerOrText(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_integer()) {
    // Tested here first because integerValue would throw for the same number, while this reader
    // gives nothing for a value it cannot use.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > quint64(std::numeric_limits<qint64>::max()))
      return std::nullopt;
    return integerValue(*v, key);
  }
  if (v->is_string()) return parseDecimalInteger(toQString(v->get_ref<const std::string&>()));
  return std::nullopt;
}

// An empty optional becomes an explicit JSON null, so the key stays in the body. The putIf
// functions below leave the key out instead.
Json of(const std::optional<QString>& v) { return v ? Json(toStd(*v)) : Json(nullptr); }
Json of(const QString& v) { return Json(toStd(v)); }
Json of(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
Json of(const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); }
Json of(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
Json of(const std::optional<DateTime>& v) { return v ? Json(toStd(formatIsoDate(*v))) : Json(nullptr); }

void putIfNotEmpty(Json& body, std::string_view key, const std::optional<QString>& v) {
  if (v && !v->isEmpty()) body[std::string(key)] = toStd(*v);
}

// An empty text is still written here, so a field can be sent as ""; putIfNotEmpty drops it.
void putIfPresent(Json& body, std::string_view key, const std::optional<QString>& v) {
  if (v) body[std::string(key)] = toStd(*v);
}

}  // namespace ovk::json
