/*
 * Decodes JSON text into a document and reads typed values out of it, or writes them back. Parsing
 * drives a SAX builder that limits nesting and can hand the items of one chosen list to a reader
 * as they complete, so a long list never stands in memory as a whole tree. The getters share one
 * lookup that treats null as absent; the strict ones then throw ParseError on a wrong kind, while
 * the lenient ones convert or give nothing.
 */
#include "core/json/json.h"

#include "core/json/list_items.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

namespace ovk::json {

namespace {

// Marked as never returning, so a getter can call it as a check and go on reading the value below
// without a branch.
[[noreturn]] void fail(std::string_view key, std::string_view expected) {
  throw ParseError("\"" + std::string(key) + "\": expected " + std::string(expected));
}

// The value must already be known to be an integer. JSON integers can be held as unsigned 64-bit,
// and one above 9223372036854775807 would turn negative in the cast, so it fails instead.
qint64 integerValue(const Json& v, std::string_view key) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) fail(key, "an integer in range");
    return static_cast<qint64>(u);
  }
  return v.get<qint64>();
}

// Integers take the exact path, since a double cannot hold every value above 2^53. Reals drop
// their fraction: 12.9 gives 12 and -12.9 gives -12.
qint64 truncatedValue(const Json& v, std::string_view key) {
  if (v.is_number_integer()) return integerValue(v, key);
  const double d = std::trunc(v.get<double>());
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) fail(key, "a number in range");
  return static_cast<qint64>(d);
}

QString realText(double d) {
  char buf[64];
  const double magnitude = std::fabs(d);
  // Very small and very large values use an exponent, which also keeps the fixed form short enough
  // for the buffer: 1e21 becomes "1e+21", while 42.0 prints as "42" and gets its ".0" below.
  const bool fixed = magnitude == 0 || (magnitude >= 1e-7 && magnitude < 1e21);
  const auto res = fixed ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string out(buf, res.ptr);
  if (fixed && out.find('.') == std::string::npos) out += ".0";
  return QString::fromStdString(out);
}

// The items of the list whose opening bracket ends just before `from`: its
// commas outside nested values and texts, plus one unless it is empty; 0
// when it never closes.
std::size_t itemsAhead(std::string_view text, std::size_t from) {
  // For `1,[2,3],"a,b"]` only two commas lie at depth 0, so the answer is 3. Kinds of brackets are
  // not matched here; the text has not been checked yet, and the parser reports such errors
  // itself.
  std::size_t commas = 0;
  int depth = 0;
  bool any = false;
  const char* const end = text.data() + text.size();
  for (std::size_t i = from; i < text.size(); ++i) {
    switch (text[i]) {
      case '"': {
        // The closing quote: the next one after an even run of backslashes.
        const char* after = text.data() + i + 1;
        for (;;) {
          const auto* quote = static_cast<const char*>(std::memchr(after, '"', std::size_t(end - after)));
          if (quote == nullptr) return 0;
          const char* run = quote;
          while (run > after && run[-1] == '\\') --run;
          after = quote + 1;
          // An even run means the backslashes escape one another and the quote is real; an odd run
          // means the quote itself is escaped and the search goes on after it.
          if ((quote - run) % 2 == 0) break;
        }
        // Left on the closing quote, because the loop's own step moves past it.
        i = std::size_t(after - text.data()) - 1;
        any = true;
        break;
      }
      case '[':
      case '{':
        ++depth;
        any = true;
        break;
      case ']':
      case '}':
        // A closing bracket at depth 0 belongs to the list itself. `any` tells an empty list from
        // one with a single item, as neither has a comma.
        if (depth == 0) return any ? commas + 1 : 0;
        --depth;
        break;
      case ',':
        if (depth == 0) ++commas;
        break;
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        break;
      default:
        any = true;
    }
  }
  return 0;
}

// The text as the lexer reads it, its place kept where the builder sees it.
class Cursor {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Copies share the same `seen` pointer, so the place stays current whichever copy the lexer
  // advances. The end cursor gets it too but is not advanced.
  Cursor(const char* at, const char** seen) : _at(at), _seen(seen) {}
  reference operator*() const { return *_at; }
  Cursor& operator++() {
    *_seen = ++_at;
    return *this;
  }
  Cursor operator++(int) {
    Cursor before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const Cursor& a, const Cursor& b) { return a._at == b._at; }
  friend bool operator!=(const Cursor& a, const Cursor& b) { return a._at != b._at; }

 private:
  const char* _at;
  const char** _seen;
};

// Builds the document in one pass, the nesting counted as it goes: past
// kMaxDepth it stops before building deeper (copying, comparing and writing
// a document recurse once per level). The items of a ListItems list go to
// its reader one at a time instead of into the document.
class Builder final {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  Builder(std::string_view text, const ListItems* list) : _text(text), _read(text.data()), _list(list) {}

  // Where the lexer stands, kept up to date by its Cursor.
  const char** read() { return &_read; }

  Json& root() { return _root; }
  bool tooDeep() const { return _tooDeep; }
  const std::string& error() const { return _error; }

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(number_integer_t value) { return put(value); }
  bool number_unsigned(number_unsigned_t value) { return put(value); }
  bool number_float(number_float_t value, const string_t&) { return put(value); }
  bool string(string_t& value) { return put(std::move(value)); }
  bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& name) {
    // The pointers in `_open` stay valid while this object grows, because only the innermost
    // container gains members and its ancestors do not move.
    Json& object = *_open.back();
    // A later value under the same name replaces the earlier one (the list's too).
    _listNext = _list != nullptr && !_list->key.empty() && _open.size() == 1 && name == _list->key;
    if (_listNext) _list->restart();
    _slot = &object[std::move(name)];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    // A list qualifies right after its key, or as the whole document when the reader's key is
    // empty. The exchange clears the mark so that no later array can claim it.
    const bool listed =
        std::exchange(_listNext, false) || (_open.empty() && _list != nullptr && _list->key.empty());
    if (!open(Json::array())) return false;
    if (listed) {
      // Depth after opening: 1 for a list that is the whole document, 2 for one under a key.
      // Values arriving at exactly this depth are its items; deeper ones belong inside an item.
      // The document itself keeps an empty array in the list's place.
      _listAt = _open.size();
      if (_list->expect) _list->expect(itemsAhead(_text, static_cast<std::size_t>(_read - _text.data())));
    }
    return true;
  }
  bool end_array() {
    // Cleared before the close, so values that follow the list go into the document again.
    if (_open.size() == _listAt) _listAt = 0;
    return close();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    _error = e.what();
    return false;
  }

 private:
  // Where a new value goes: the root, the list's next item, the next slot
  // of the open array, or the object's slot its key made.
  Json* place(Json&& value) {
    if (_open.empty()) {
      _root = std::move(value);
      return &_root;
    }
    if (_open.size() == _listAt) {
      _item = std::move(value);
      return &_item;
    }
    Json& container = *_open.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    *_slot = std::move(value);
    return _slot;
  }
  bool put(Json&& value) {
    // A single value under the list's key is no list, so the mark must not pass on to a later
    // array.
    _listNext = false;
    const Json* at = place(std::move(value));
    // A single value is complete at once and is handed over here; an item that is a container
    // waits for its close.
    if (at == &_item) give();
    return true;
  }
  bool open(Json&& container) {
    // An object under the list's key drops the mark, so an array inside that object is not taken
    // for the list.
    _listNext = _listNext && container.is_array();
    // With 256 containers already open, the next one stops the parse before it is placed.
    if (_open.size() >= static_cast<std::size_t>(kMaxDepth)) {
      _tooDeep = true;
      return false;
    }
    _open.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    const Json* closed = _open.back();
    _open.pop_back();
    // The address matches only when the closed container is the item itself, not one nested in it.
    if (closed == &_item) give();
    return true;
  }
  void give() {
    _list->item(_item);
    // The one slot serves all items, so a reader must not keep a pointer or reference into an item
    // after its call.
    _item = nullptr;
  }

  std::string_view _text;
  const char* _read;  // the lexer has read up to here
  const ListItems* _list;
  Json _root;
  Json _item;
  std::vector<Json*> _open;  // the containers being filled, outermost first
  Json* _slot = nullptr;
  bool _listNext = false;   // the value after the list's key at the top
  std::size_t _listAt = 0;  // while the list is open: its depth
  bool _tooDeep = false;
  std::string _error;
};

// Throws on failure, but items already handed to the list's reader stay handed over, so a caller
// must discard what it collected when this throws. Text left after the document's end counts as
// malformed.
Json parseWith(std::string_view text, const ListItems* list) {
  Builder builder(text, list);
  const char* const begin = text.data();
  if (!Json::sax_parse(Cursor(begin, builder.read()), Cursor(begin + text.size(), builder.read()),
                       &builder)) {
    // Both kinds of failure end as false. Depth is asked first because that stop comes from the
    // builder and leaves no parser message.
    if (builder.tooDeep())
      throw ParseError("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    throw ParseError("malformed JSON: " + builder.error());
  }
  return std::move(builder.root());
}

}  // namespace

Json parse(std::string_view text) { return parseWith(text, nullptr); }

Json parse(std::string_view text, const ListItems& list) { return parseWith(text, &list); }

Json parse(const QByteArray& text) { return parse(std::string_view(text.constData(), size_t(text.size()))); }

const Json& requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) throw ParseError(std::string(what) + ": expected a JSON object");
  return value;
}

// Gives nullptr for a non-object too, so lookups can be chained without a check. The result points
// into `obj` and is valid only while that lives unchanged.
const Json* find(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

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
  // Falling back to the last key lets the getter called next treat the field as absent in its
  // usual way. `keys` must not be empty.
  return *(keys.end() - 1);
}

// The length is passed along, so a zero byte inside the text does not cut it short.
QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string toStd(const QString& text) { return text.toStdString(); }

namespace {

// A short text read again (a plan's name, a currency, on every item of a
// long list) shares the text made the last time instead of a copy of its
// own: each copy is an allocation, and the records of a long list would
// hold thousands of them.
QString sharedText(const std::string& utf8) {
  constexpr std::size_t kLongest = 32, kSlots = 64;
  if (utf8.size() > kLongest) return toQString(utf8);
  thread_local std::array<std::pair<std::string, QString>, kSlots> recent;
  // The hash picks one of 64 slots and a newcomer simply replaces what was there. The table is per
  // thread, so it needs no lock.
  auto& [bytes, text] = recent[std::hash<std::string>{}(utf8) % kSlots];
  // The bytes are compared because different texts can share a slot. A fresh slot has empty bytes,
  // which would match an empty text, so a null text forces the first fill.
  if (text.isNull() || bytes != utf8) {
    bytes = utf8;
    text = toQString(utf8);
  }
  return text;
}

}  // namespace

QString textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return sharedText(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
      return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
      return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
      return realText(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
      // Reached only when a null is passed directly; textOf never gets here with one, as find
      // hides it.
      return QStringLiteral("null");
    default:
      return toQString(value.dump());
  }
}

std::optional<qint64> integer(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  // 7 passes, but 7.0 and "7" fail: a number written with a point is held as a real.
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

const Json* object(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  // Absent or null passes through as nullptr; only a value of another kind fails.
  if (v != nullptr && !v->is_object()) fail(key, "an object");
  return v;
}

const Json* array(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v != nullptr && !v->is_array()) fail(key, "a list");
  return v;
}

std::optional<DateTime> date(const Json& obj, std::string_view key) {
  // A value that is not a text already fails inside text(); the check below covers texts that are
  // no date.
  const std::optional<QString> raw = text(obj, key);
  if (!raw) return std::nullopt;
  auto parsed = parseIsoDate(*raw);
  if (!parsed) fail(key, "an ISO-8601 date");
  return parsed;
}

std::optional<DateTime> lenientDate(const Json& obj, std::string_view key) {
  // A number is turned into text first, so 20240501 becomes "20240501", has no dashes and gives
  // nothing instead of failing.
  const std::optional<QString> raw = textOf(obj, key);
  return raw ? parseIsoDate(*raw) : std::nullopt;
}

std::optional<QString> textOf(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr || v->is_structured()) return std::nullopt;
  return textForm(*v);
}

QString textOr(const Json& obj, std::string_view key, const QString& fallback) {
  // The fallback does not replace an empty string, which is a present text and is returned as it
  // is.
  return textOf(obj, key).value_or(fallback);
}

bool flag(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return false;
  if (v->is_boolean()) return v->get<bool>();
  // The match is exact: "True", "1" and the number 1 are all false.
  return v->is_string() && v->get_ref<const std::string&>() == "true";
}

std::optional<qint64> parseDecimalInteger(const QString& text) {
  const std::string s = text.toStdString();
  std::string_view digits(s);
  // std::from_chars takes a minus but no plus, so the plus is removed by hand. Without the check
  // below, "+-7" would then be read as -7.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  if (digits.empty() || (plus && digits.front() == '-')) return std::nullopt;
  qint64 out = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  // Overflow sets an error, and a stop before the end means leftover characters, so "12a" and "12
  // " give nothing rather than 12.
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
  return out;
}

std::optional<qint64> integerOrText(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_integer()) {
    // Checked here because integerValue would throw on such a number, while this getter gives
    // nothing for what it cannot hold.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > quint64(std::numeric_limits<qint64>::max()))
      return std::nullopt;
    return integerValue(*v, key);
  }
  if (v->is_string()) return parseDecimalInteger(toQString(v->get_ref<const std::string&>()));
  return std::nullopt;
}

// These keep the key with a null in it, and the getters read null as absent, so an empty optional
// comes back empty.
Json of(const std::optional<QString>& v) { return v ? Json(toStd(*v)) : Json(nullptr); }
Json of(const QString& v) { return Json(toStd(v)); }
Json of(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
Json of(const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); }
Json of(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
Json of(const std::optional<DateTime>& v) { return v ? Json(toStd(formatIsoDate(*v))) : Json(nullptr); }

void putIfNotEmpty(Json& body, std::string_view key, const std::optional<QString>& v) {
  // An existing value under the key is replaced. A null body becomes an object on the first write;
  // a body of another kind makes the library throw.
  if (v && !v->isEmpty()) body[std::string(key)] = toStd(*v);
}

void putIfPresent(Json& body, std::string_view key, const std::optional<QString>& v) {
  // An empty text is still written here, so a field can be sent as "" on purpose.
  if (v) body[std::string(key)] = toStd(*v);
}

}  // namespace ovk::json
