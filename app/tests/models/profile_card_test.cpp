/*
 * Runs a table of profile cards through the shared record check, one row at a time. A row holds a
 * label, the input JSON and the JSON expected back, or nullptr where reading must fail.
 */
#include "core/models/profile_card.h"

#include "support/record_case.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using test::RecordCase;

// Only a JSON true sets has_pin; 1 and "true" give false. A program of the wrong kind is dropped,
// yet a profile of the wrong kind fails the card, as does a count given as text. An empty summary
// object is kept and filled with defaults, so {} and a missing key give different output. Dates
// are written with milliseconds, and one that cannot be read, like "not a date", is left out.
// Counts are cut: 12.7 gives 12.
const RecordCase kCardCases[] = {
    {"a card without profile has an empty profile without PIN", R"({})",
     R"({"profile":{"id":"","name":"","has_pin":false}})"},
    {"has_pin as text or 1 is false; numeric id becomes text",
     R"({"profile":{"id":42,"name":"Amina","has_pin":"true"}})",
     R"({"profile":{"id":"42","name":"Amina","has_pin":false}})"},
    {"has_pin 1 is false", R"({"profile":{"id":"p","has_pin":1}})",
     R"({"profile":{"id":"p","name":"","has_pin":false}})"},
    {"a program that is a text is left out", R"({"profile":null,"program":"math"})",
     R"({"profile":{"id":"","name":"","has_pin":false}})"},
    {"full card with dates",
     R"({"profile":{"id":"p1","name":"Amina","has_pin":true,"pin_set_at":"2024-03-01T09:00:00Z"},
         "program":{"id":7,"code":"KCSE","name":"Form 1","units_count":12.7},
         "progress":{"completed_lessons":3,"total_lessons":10},
         "subscription":{"id":"s1","plan":"Monthly","status":"active","start_date":"2024-03-01T00:00:00Z",
                         "end_date":"not a date","auto_renew":true,"days_remaining":12,"source":"mpesa"}})",
     R"({"profile":{"id":"p1","name":"Amina","has_pin":true,"pin_set_at":"2024-03-01T09:00:00.000Z"},
         "program":{"id":"7","code":"KCSE","name":"Form 1","units_count":12},
         "progress":{"completed_lessons":3,"total_lessons":10},
         "subscription":{"id":"s1","plan":"Monthly","status":"active","start_date":"2024-03-01T00:00:00.000Z",
                         "auto_renew":true,"days_remaining":12,"source":"mpesa"}})"},
    {"summaries without keys fall back to empty and 0", R"({"program":{},"progress":{},"subscription":{}})",
     R"({"profile":{"id":"","name":"","has_pin":false},"program":{"id":"","name":"","units_count":0},
         "progress":{"completed_lessons":0,"total_lessons":0},
         "subscription":{"id":"","auto_renew":false,"days_remaining":0}})"},
    {"names that are containers are no names",
     R"({"profile":{"id":"p","name":["RTARR"]},"program":{"id":1,"name":{"en":"Form 1"}}})",
     R"({"profile":{"id":"p","name":"","has_pin":false},"program":{"id":"1","name":"","units_count":0}})"},
    {"a profile that is not an object fails", R"({"profile":"p1"})", nullptr},
    {"units_count as text fails the card", R"({"program":{"units_count":"12"}})", nullptr},
    {"days_remaining as text fails the card", R"({"subscription":{"days_remaining":"3"}})", nullptr},
};

// The label in each row tells which rule a failing card breaks, since all rows run inside this
// single test.
TEST(ProfileCardRecord, ReadsAndWrites) {
  for (const auto& c : kCardCases) test::expectRecordCase<ProfileCard>(c);
}

}  // namespace
}  // namespace ovk
