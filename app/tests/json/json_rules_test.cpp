/*
 * Pins how JSON text becomes values and records, and how strict each way of reading is. Strict
 * getters throw ParseError on a value of the wrong kind, while lenient ones turn it into text, an
 * empty result or a fallback; null and absent keys are not errors for either. The record types are
 * checked on top of the lenient text rule. Long lists can also be streamed: parse hands items to
 * the callbacks of a ListItems as it goes and returns the document with that list emptied.
 */
#include "core/json/json.h"
#include "core/json/list_items.h"
#include "core/models/profile_card.h"
#include "core/models/promotion.h"
#include "core/models/subscription_api_records.h"
#include "core/models/transaction.h"

#include <gtest/gtest.h>

#include <string>

namespace ovk {
namespace {

// Wraps the literal in a string_view, which measures its length, so text must not be null; tests
// with a nullptr row branch before calling this.
json::Json parse(const char* text) { return json::parse(std::string_view(text)); }

TEST(JsonRules, StrictGettersFailOnAnotherKind) {
  // One key for each JSON kind, so that a getter can be pointed at a value it must refuse. 3 and
  // 3.0 are different kinds here: integer() refuses the real, and truncated() is the getter that
  // takes it.
  const json::Json obj =
      parse(R"({"int":3,"real":3.0,"text":"3","bool":true,"null":null,"obj":{},"list":[]})");
  EXPECT_EQ(json::integer(obj, "int"), 3);
  EXPECT_THROW(json::integer(obj, "real"), json::ParseError);
  EXPECT_THROW(json::integer(obj, "text"), json::ParseError);
  EXPECT_FALSE(json::integer(obj, "null"));
  EXPECT_FALSE(json::integer(obj, "absent"));
  EXPECT_THROW(json::text(obj, "int"), json::ParseError);
  EXPECT_THROW(json::boolean(obj, "text"), json::ParseError);
  EXPECT_EQ(json::truncated(obj, "real"), 3);
  EXPECT_THROW(json::truncated(obj, "text"), json::ParseError);
  EXPECT_THROW(json::object(obj, "list"), json::ParseError);
  EXPECT_THROW(json::array(obj, "obj"), json::ParseError);
  // Objects come back as a pointer, so null in the document reads as nullptr where scalar getters
  // give an empty optional.
  EXPECT_EQ(json::object(obj, "null"), nullptr);
  // This is 2^64 - 1, beyond a signed 64-bit integer; it must throw and not wrap round to -1.
  EXPECT_THROW(json::integer(parse(R"({"big":18446744073709551615})"), "big"), json::ParseError);
}

TEST(JsonRules, TextFormsAndLenientReads) {
  // Reals are written from their value, not their source text: 4.2e1 becomes "42.0", keeping the
  // ".0" that tells it from the integer 42. Strings lose their quotes, and an integer above the
  // signed range keeps all its digits.
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"42", "42"},       {"42.0", "42.0"},
      {"4.2e1", "42.0"},  {"12.5", "12.5"},
      {"-0.25", "-0.25"}, {"1e21", "1e+21"},
      {"true", "true"},   {"\"x\"", "x"},
      {"[1,2]", "[1,2]"}, {"18446744073709551615", "18446744073709551615"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(json::textForm(parse(c.value)), QString::fromUtf8(c.text));
  }
  const json::Json obj =
      parse(R"({"n":"17","neg":"-4","plus":"+5","bad":"1.5","mixed":"+-1","flagText":"true","flagNum":1})");
  // Text counts as an integer if it is whole digits with at most one sign. "1.5" and "+-1" give an
  // empty result and no exception.
  EXPECT_EQ(json::integerOrText(obj, "n"), 17);
  EXPECT_EQ(json::integerOrText(obj, "neg"), -4);
  EXPECT_EQ(json::integerOrText(obj, "plus"), 5);
  EXPECT_FALSE(json::integerOrText(obj, "bad"));
  EXPECT_FALSE(json::integerOrText(obj, "mixed"));
  EXPECT_TRUE(json::flag(obj, "flagText"));
  // The text "true" is accepted as a flag, but the number 1 is not.
  EXPECT_FALSE(json::flag(obj, "flagNum"));
  EXPECT_EQ(json::textOr(obj, "absent", QStringLiteral("fallback")), QStringLiteral("fallback"));
}

// A text of another kind reads in its text form, but a container is no text:
// never JSON text on a card or a heading.
TEST(JsonRules, LenientTextsAreNeverJsonText) {
  struct Case {
    const char* value;  // nullptr: the key is absent
    const char* name;   // nullptr: no name
  } cases[] = {
      {R"("Amani")", "Amani"},
      {R"("")", ""},
      {"7", "7"},
      {"2.5", "2.5"},
      {"true", "true"},
      {"null", nullptr},
      {R"(["RTARR"])", nullptr},
      {"[]", nullptr},
      {R"({"first":"A"})", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "absent");
    // The value is pasted in as raw JSON, which is why string rows carry their own quotes. A
    // nullptr row gets an empty object, so the key is truly missing and not null.
    const json::Json obj =
        c.value ? parse((std::string(R"({"name":)") + c.value + "}").c_str()) : json::Json::object();
    const std::optional<QString> name = json::textOf(obj, "name");
    // Presence is checked apart from the text because the next comparison cannot tell a missing
    // name from an empty one.
    EXPECT_EQ(name.has_value(), c.name != nullptr);
    EXPECT_EQ(name.value_or(QString()), QString::fromUtf8(c.name ? c.name : ""));
    // The fallback is for a missing value, not an empty one: "" stays "" and does not become "-".
    EXPECT_EQ(json::textOr(obj, "name", QStringLiteral("-")),
              c.name ? QString::fromUtf8(c.name) : QStringLiteral("-"));
  }
}

// The records read their text fields through that one rule: a list or an
// object counts as absent (or as the field's fallback), as a value of the
// wrong kind does elsewhere.
TEST(JsonRules, RecordTextFieldsHoldingAListOrAnObjectAreAbsent) {
  const char* const containers[] = {R"(["Monthly"])", R"({"code":"KES"})"};
  for (const char* value : containers) {
    SCOPED_TRACE(value);
    // Puts the same container under every given key, so one record is tried with all those fields
    // wrong at once.
    const auto withAll = [&](std::initializer_list<const char*> keys) {
      json::Json obj = json::Json::object();
      for (const char* key : keys) obj[key] = parse(value);
      return obj;
    };
    const Transaction t = Transaction::fromJson(withAll({"plan_name", "currency", "code"}));
    // Passes only if all three fields are empty.
    EXPECT_FALSE(t.planName || t.currency || t.code);
    const SubscriptionListEntry entry = SubscriptionListEntry::fromJson(withAll({"plan", "currency"}));
    EXPECT_EQ(entry.displayItemName(), QStringLiteral("Subscription"));
    // The list row proves that KES is a fallback, since only the object row contains that text.
    EXPECT_EQ(entry.currency, QStringLiteral("KES"));
    EXPECT_FALSE(SubscriptionSummary::fromJson(withAll({"plan", "status"})).plan);
    // title is compared as a plain QString, so absence shows as an empty string and not as an
    // empty optional.
    EXPECT_EQ(Promotion::fromJson(withAll({"title"})).title, QString());
  }
}

TEST(JsonRules, IsoDates) {
  // A time with an offset is converted to UTC: 07:00 at -03:30 is written as 10:30Z. Without a
  // zone it stays non-UTC and is written without a Z. Fractions are padded to three digits (.05 to
  // .050) or written with six when microseconds are given, and a seventh digit is cut, not
  // rounded: .1234567 gives .123456. Impossible dates, a dot with no digits and trailing
  // characters fail.
  struct Case {
    const char* text;
    bool parses;
    bool utc;
    const char* written;  // formatIsoDate of the parsed value
  } cases[] = {
      {"2024-05-01T10:30:00Z", true, true, "2024-05-01T10:30:00.000Z"},
      {"2024-05-01 10:30:00", true, false, "2024-05-01T10:30:00.000"},
      {"2024-05-01T10:30:00.123456Z", true, true, "2024-05-01T10:30:00.123456Z"},
      {"2024-05-01T10:30:00.1234567Z", true, true, "2024-05-01T10:30:00.123456Z"},
      {"2024-05-01T13:30:00+03:00", true, true, "2024-05-01T10:30:00.000Z"},
      {"2024-05-01", true, false, "2024-05-01T00:00:00.000"},
      {"2024-02-30T00:00:00Z", false, false, nullptr},
      {"01/05/2024", false, false, nullptr},
      {"", false, false, nullptr},
      {"2024-05-01T25:00:00", false, false, nullptr},
      {"2024-05-01T07:00:00-03:30", true, true, "2024-05-01T10:30:00.000Z"},
      {"2024-05-01T11:30:00.05+01:00", true, true, "2024-05-01T10:30:00.050Z"},
      {"2024-05-01T10:30:00,5z", true, true, "2024-05-01T10:30:00.500Z"},
      {"2024-05-01T10:30:00.123", true, false, "2024-05-01T10:30:00.123"},
      {"2024-05-01T10:30:00.Z", false, false, nullptr},
      {"2024-13-01T00:00:00Z", false, false, nullptr},
      {"2024-05-01T10:30:00Zx", false, false, nullptr},
      {"2024-05-01T10:30:00+03:0", false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = json::parseIsoDate(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.has_value(), c.parses);
    // Rows that must fail have a null written text and no value to format.
    if (!parsed) continue;
    EXPECT_EQ(parsed->isUtc, c.utc);
    EXPECT_EQ(json::formatIsoDate(*parsed), QString::fromUtf8(c.written));
  }
  const json::Json obj = parse(R"({"d":"2024-05-01T10:30:00Z","bad":"soon","num":5})");
  // 10:30 UTC on that day is 1714559400 seconds after the epoch, held here in microseconds.
  EXPECT_EQ(json::date(obj, "d")->microsecondsSinceEpoch, 1714559400'000'000LL);
  EXPECT_THROW(json::date(obj, "bad"), json::ParseError);
  EXPECT_THROW(json::date(obj, "num"), json::ParseError);
  // The lenient reader gives an empty result both for unreadable text and for a number, where
  // date() throws.
  EXPECT_FALSE(json::lenientDate(obj, "bad"));
  EXPECT_FALSE(json::lenientDate(obj, "num"));
}

TEST(JsonRules, ListsSkipItemsThatAreNotObjects) {
  // An object without an id would show up as -1, so the result {1, 3} proves that the other items
  // were skipped and not converted. A null or absent list is empty, but an object in its place, or
  // a list at the top level, throws.
  const auto ids = [](const char* body) {
    return json::listUnder<qint64>(
        parse(body), "items", [](const json::Json& item) { return json::integer(item, "id").value_or(-1); });
  };
  EXPECT_EQ(ids(R"({"items":[{"id":1},2,"x",null,{"id":3}]})"), (std::vector<qint64>{1, 3}));
  EXPECT_TRUE(ids(R"({"items":null})").empty());
  EXPECT_TRUE(ids(R"({})").empty());
  EXPECT_THROW(ids(R"({"items":{"id":1}})"), json::ParseError);
  EXPECT_THROW(ids(R"([{"id":1}])"), json::ParseError);
  EXPECT_THROW(json::parse(std::string_view("{oops")), json::ParseError);
}

// A list read item by item gives its items in order, whatever their kind,
// and leaves an empty list in the document; only the top-level object's list
// counts, and a later value under its name replaces it. Text that fails as a
// whole fails so with a list too. Without a key the list is the top-level one.
TEST(JsonRules, AListIsHandedOverItemByItem) {
  struct Case {
    std::string text;
    std::string items;  // the items that count, as JSON text, each followed by ';'
    const char* rest;   // the document given back, else nullptr for a ParseError
  };
  // The enclosing object and the items list add two levels, so this nesting lands exactly on
  // kMaxDepth and is accepted. The row with one more pair of brackets goes a level too deep and
  // must throw.
  const std::string deep = std::string(json::kMaxDepth - 2, '[') + std::string(json::kMaxDepth - 2, ']');
  const Case cases[] = {
      {R"({"a":1,"items":[{"id":1},2,[3,[4]],null,{"id":{"x":[5]}}],"b":{"items":[6]}})",
       R"({"id":1};2;[3,[4]];null;{"id":{"x":[5]}};)", R"({"a":1,"items":[],"b":{"items":[6]}})"},
      {R"({"items":[]})", "", R"({"items":[]})"},
      {R"({"items":null})", "", R"({"items":null})"},
      {R"({"items":{"id":1}})", "", R"({"items":{"id":1}})"},
      {R"([{"items":[1]}])", "", R"([{"items":[1]}])"},
      {R"({"items":[1],"items":[2,3]})", "2;3;", R"({"items":[]})"},
      {R"({"items":[1],"items":"none"})", "", R"({"items":"none"})"},
      {R"({"items":[)" + deep + "]}", deep + ";", R"({"items":[]})"},
      {R"({"items":[[)" + deep + "]]}", "", nullptr},
      {R"({"items":[{"id":1},{"id":)", "", nullptr},
      {R"({"items":[1]} x)", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    std::string items;
    // The second callback discards what was collected when a later value replaces the list. For
    // [1] followed by [2,3] it turns "1;" back into nothing before "2;3;" arrives; with "none" as
    // the later value nothing is left.
    const json::ListItems list{"items", [&](const json::Json& item) { items += item.dump() + ';'; },
                               [&] { items.clear(); }};
    if (c.rest == nullptr) {
      EXPECT_THROW(json::parse(c.text, list), json::ParseError);
      // Parsing the same text without a list must fail as well, so streaming does not change what
      // counts as valid.
      EXPECT_THROW(json::parse(c.text), json::ParseError);
      continue;
    }
    // The parse has to run before items is compared, because the callbacks fill it during the
    // call.
    EXPECT_EQ(json::parse(c.text, list).dump(), c.rest);
    EXPECT_EQ(items, c.items);
  }
  // Without a key, the items of the top-level list itself.
  const Case topLevel[] = {
      {R"([{"id":1},2,[3,[4]],null])", R"({"id":1};2;[3,[4]];null;)", "[]"},
      {R"({"":[1],"items":[2]})", "", R"({"":[1],"items":[2]})"},
      {"7", "", "7"},
      {R"([{"id":1},)", "", nullptr},
  };
  for (const auto& c : topLevel) {
    SCOPED_TRACE(c.text);
    std::string items;
    // An empty first field selects the top-level list. It is not the same as a key named "", as
    // the row with {"":[1]} shows: nothing is handed over and the document comes back whole.
    const json::ListItems list{{}, [&](const json::Json& item) { items += item.dump() + ';'; }, [] {}};
    if (c.rest == nullptr) {
      EXPECT_THROW(json::parse(c.text, list), json::ParseError);
      continue;
    }
    EXPECT_EQ(json::parse(c.text, list).dump(), c.rest);
    EXPECT_EQ(items, c.items);
  }
}

// As the list opens its reader learns how many items follow, whatever the
// items hold; of two lists under the name, the later one's count is told last.
TEST(JsonRules, AListTellsItsLengthAsItOpens) {
  // Commas and brackets inside strings or nested values must not be counted: "a,b]", a string with
  // an escaped quote, one ending in a backslash and an object make four items. A string under the
  // name tells no count at all.
  struct Case {
    std::string text;
    std::string told;  // each count told, followed by ';'
  };
  const Case cases[] = {
      {R"({"items":[]})", "0;"},
      {R"({"items":[ ]})", "0;"},
      {R"({"items":[ 1 ]})", "1;"},
      {R"({"items":[{"a":[1,2],"b":{"c":3,"d":4}},[5,6],7] , "n":[1,2]})", "3;"},
      {R"({"items":["a,b]","c\"d,[",  "e\\",{"f":"]}"}]})", "4;"},
      {"{\"items\":[\n\t{\"id\":1},\r\n {\"id\":2}\n]}", "2;"},
      {R"({"items":[1],"items":[2,3]})", "2;"},
      {R"({"items":"[1,2]","other":[1,2]})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string told;
    // The reset must come before the new list's count is told. With [1] and then [2,3], "1;" is
    // cleared and "2;" remains; the other way round the later count would be lost.
    const json::ListItems list{"items", [](const json::Json&) {}, [&] { told.clear(); },
                               [&](std::size_t n) { told += std::to_string(n) + ';'; }};
    (void)json::parse(c.text, list);
    EXPECT_EQ(told, c.told);
  }
  std::string told;
  const json::ListItems topLevel{
      {}, [](const json::Json&) {}, [] {}, [&](std::size_t n) { told += std::to_string(n) + ';'; }};
  (void)json::parse(R"( [{"id":1},{"id":[2,3]},"4"])", topLevel);
  // The reset does nothing here, so a count told for the inner [2,3] would show up beside the
  // outer 3.
  EXPECT_EQ(told, "3;");
}

// The two helpers differ on empty text: putIfNotEmpty leaves out "b", while putIfPresent writes
// "d" as "". Both leave the key out for nullopt, so null is never written.
TEST(JsonRules, OptionalBodyKeysAreLeftOutWhenEmpty) {
  json::Json body = json::Json::object();
  json::putIfNotEmpty(body, "a", QStringLiteral("1"));
  json::putIfNotEmpty(body, "b", QString());
  json::putIfNotEmpty(body, "c", std::nullopt);
  json::putIfPresent(body, "d", QString());
  json::putIfPresent(body, "e", std::nullopt);
  EXPECT_EQ(body.dump(), R"({"a":"1","d":""})");
}

}  // namespace
}  // namespace ovk
