/*
 * Pins how the account records are read from JSON and written back. Most tests run a table of
 * named cases through test::expectRecordCase for one record type; a case pairs an input with the
 * map form expected from it, or with nullptr where reading must fail. Separate tests cover what
 * such pairs can't express: identifiers, keys that are written but not read, and token expiry. The
 * records differ in how strictly they take the same kind of value, so a rule seen in one table
 * can't be assumed for another type.
 */
#include "core/models/paginated.h"
#include "core/models/school.h"
#include "core/models/student.h"
#include "core/models/subscription.h"
#include "core/models/teacher.h"
#include "core/models/token.h"
#include "core/models/transaction.h"
#include "core/models/user.h"
#include "support/record_case.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using test::RecordCase;

// The scalar part of a user's map form with every field empty but the id.
#define EMPTY_USER(id)                                                                          \
  "\"id\":" id                                                                                  \
  ",\"first_name\":null,\"last_name\":null,\"email\":null,\"username\":null,\"phone_no\":null," \
  "\"status\":null,\"payment_status\":null"

// Scalars are written as null when empty, while role, school, student and the other nested records
// are left out altogether, which is why EMPTY_USER has no braces: a case closes the object itself
// or adds a nested key first. Reading is lenient for id and role, where an unusable value ends up
// empty, but strict for names, flags and nested records. A failure inside a nested record is not
// contained: the bad start_date makes the whole user fail, not just its subscription.
const RecordCase kUserCases[] = {
    {"role given as a text has a name and no id", R"({"role":"school admin"})",
     "{" EMPTY_USER("null") R"(,"role":{"id":null,"name":"school admin"}})"},
    {"role given as a number has neither", R"({"role":5})",
     "{" EMPTY_USER("null") R"(,"role":{"id":null,"name":null}})"},
    {"role object drops a text id, name is text-of", R"({"role":{"id":"7","name":12}})",
     "{" EMPTY_USER("null") R"(,"role":{"id":null,"name":"12"}})"},
    {"id as decimal text is numeric", R"({"id":"17"})", "{" EMPTY_USER("17") "}"},
    {"id as other text is empty", R"({"id":"u-17"})", "{" EMPTY_USER("null") "}"},
    {"phone_number is read when phone_no is missing",
     R"({"id":3,"first_name":"Ann","phone_number":"+254700","status":true,"payment_status":false})",
     R"({"id":3,"first_name":"Ann","last_name":null,"email":null,"username":null,"phone_no":"+254700",
         "status":true,"payment_status":false})"},
    {"school read from group", R"({"group":{"id":4,"name":"Hill"}})",
     "{" EMPTY_USER("null") R"(,"school":{"id":4,"name":"Hill","code":null,"phone_no":null,"email":null,
     "status":false,"payment_status":null,"subscription_status":null,"students_count":null,"teachers_count":null,
     "users_count":null,"transactions_count":null,"subscriptions_count":null,"notes_count":null}})"},
    {"student with its own user",
     R"({"id":1,"student":{"id":"9","admission_number":77,"status":true,"user":{"id":2}}})",
     "{" EMPTY_USER("1") R"(,"student":{"id":9,"no":"77","status":true,"user":{)" EMPTY_USER("2") "}}}"},
    {"a number where a text is due fails", R"({"first_name":5})", nullptr},
    {"a text where a bool is due fails", R"({"status":"true"})", nullptr},
    {"school that is not an object fails", R"({"school":"Hill"})", nullptr},
    {"subscription with a start date that is no date fails the user",
     R"({"subscription":{"id":1,"start_date":"yesterday"}})", nullptr},
    {"not an object fails", "[1]", nullptr},
};

TEST(UserRecord, ReadsAndWrites) {
  for (const auto& c : kUserCases) test::expectRecordCase<User>(c);
}

// Has no comma at either end, so the literal before it must supply one. It fits only schools whose
// counts are all empty; a case with a count set has to spell out the six keys.
#define SCHOOL_COUNTS                                                                                 \
  "\"students_count\":null,\"teachers_count\":null,\"users_count\":null,\"transactions_count\":null," \
  "\"subscriptions_count\":null,\"notes_count\":null"

// Unlike a user, a school keeps an id that isn't a number: "17" becomes 17, but "HQ-1" stays text.
// Its status is never empty in these cases: the text true gives true, and the number 1 gives
// false, as does a missing status in the school nested in kUserCases. Counts must be JSON
// integers, so 3.0 is refused although its value is whole.
const RecordCase kSchoolCases[] = {
    {"id as decimal text is numeric, status text true is true, code from school_code",
     R"({"id":"17","status":"true","school_code":42,"code":"ignored"})",
     R"({"id":17,"name":null,"code":"42","phone_no":null,"email":null,"status":true,"payment_status":null,
         "subscription_status":null,)" SCHOOL_COUNTS "}"},
    {"id as other text stays a text id; status 1 is false", R"({"id":"HQ-1","status":1,"students_count":12})",
     R"({"id":"HQ-1","name":null,"code":null,"phone_no":null,"email":null,"status":false,"payment_status":null,
         "subscription_status":null,"students_count":12,"teachers_count":null,"users_count":null,
         "transactions_count":null,"subscriptions_count":null,"notes_count":null})"},
    {"a count of 3.0 fails", R"({"students_count":3.0})", nullptr},
    {"a count as text fails", R"({"teachers_count":"3"})", nullptr},
};

TEST(SchoolRecord, ReadsAndWrites) {
  for (const auto& c : kSchoolCases) test::expectRecordCase<School>(c);
}

// The argument is raw JSON text, so a string value has to bring its own escaped quotes, as in
// "\"family\"", while an empty one is passed as "null".
#define SUB_TAIL(type) "\"cancellation_reason\":null,\"type\":" type

// A date keeps whether it was UTC: with Z it is written with Z, without it none is added.
// Fractions come out with three digits, or six when microseconds are present, so 10:30:00Z becomes
// 10:30:00.000Z while .123456Z is unchanged. The search for a plan stops at the first non-null key
// even if that value is unusable: payment_schedule is null and skipped, "x" is picked and dropped,
// and the valid object under plan is not reached. The type decides whether subscriber is looked
// at, so "whatever" does no harm under family.
const RecordCase kSubscriptionCases[] = {
    {"dates: Z is UTC, a blank for T is accepted, none is local",
     R"({"id":5,"slug":"s-5","start_date":"2024-05-01T10:30:00Z","end_date":"2024-06-01 08:00:00",
         "expiry_date":"2024-06-01T08:00:00.123456Z"})",
     R"({"id":5,"slug":"s-5","payment_status":null,"status":null,"state":null,
         "start_date":"2024-05-01T10:30:00.000Z","end_trial_date":null,"expiry_date":"2024-06-01T08:00:00.123456Z",
         "end_date":"2024-06-01T08:00:00.000",)" SUB_TAIL("null") "}"},
    {"subscriber is a user for type user", R"({"type":"user","subscriber":{"id":8}})",
     R"({"id":null,"slug":null,"payment_status":null,"status":null,"state":null,"start_date":null,
         "end_trial_date":null,"expiry_date":null,"end_date":null,)" SUB_TAIL(
         "\"user\"") R"(,"subscriber":{)" EMPTY_USER("8") "}}"},
    {"subscriber is not read for another type", R"({"type":"family","subscriber":"whatever"})",
     R"({"id":null,"slug":null,"payment_status":null,"status":null,"state":null,"start_date":null,
         "end_trial_date":null,"expiry_date":null,"end_date":null,)" SUB_TAIL("\"family\"") "}"},
    {"first non-null plan key wins; a plan that is not an object is dropped",
     R"({"payment_schedule":null,"subscription_plan":"x","plan":{"id":1}})",
     R"({"id":null,"slug":null,"payment_status":null,"status":null,"state":null,"start_date":null,
         "end_trial_date":null,"expiry_date":null,"end_date":null,)" SUB_TAIL("null") "}"},
    {"plan read from a later key",
     R"({"schedule":{"id":2,"name":"Monthly","price":1500,"users_min":1,"status":"true"}})",
     R"({"id":null,"slug":null,"payment_status":null,"status":null,"state":null,"start_date":null,
         "end_trial_date":null,"expiry_date":null,"end_date":null,)" SUB_TAIL("null") R"(,
         "subscription_plan":{"id":"2","displayName":"Monthly for Ksh 1,500","name":"Monthly","slug":null,
         "users":null,"usersMin":1,"usersMax":null,"price":1500,"duration":null,"status":true}})",
     false},
    {"a start date that is no date fails", R"({"start_date":"2024-13-45"})", nullptr},
    {"a date that is a number fails", R"({"end_date":20240101})", nullptr},
};

TEST(SubscriptionRecord, ReadsAndWrites) {
  for (const auto& c : kSubscriptionCases) test::expectRecordCase<Subscription>(c);
}

TEST(SubscriptionRecord, IdentifierPrefersTextIdThenNumberThenSlug) {
  const auto identifier = [](const char* body) {
    return Subscription::fromJson(json::parse(std::string_view(body))).identifier();
  };
  EXPECT_EQ(identifier(R"({"id":"sub-a","slug":"s"})"), QStringLiteral("sub-a"));
  EXPECT_EQ(identifier(R"({"id":12,"slug":"s"})"), QStringLiteral("12"));
  EXPECT_EQ(identifier(R"({"slug":"s"})"), QStringLiteral("s"));
  // QString compares a null string equal to an empty one, so this accepts either.
  EXPECT_EQ(identifier(R"({})"), QString());
}

// The display name is built from the truncated price: 12000.9 is stored as 12000 and shown as
// 12,000. A missing price counts as 0 and a missing name as the word null in that text only; the
// fields themselves stay null. The first case carries false because its written usersMin and
// usersMax are not keys that reading looks for, so 5 and 50 would be lost on the way back. The
// second has nothing there to lose.
const RecordCase kPlanCases[] = {
    {"counts and price truncate; display name groups thousands",
     R"({"id":3,"name":"Termly","users_min":5,"users_max":50,"price":12000.9,"users":10})",
     R"({"id":"3","displayName":"Termly for Ksh 12,000","name":"Termly","slug":null,"users":"10","usersMin":5,
         "usersMax":50,"price":12000,"duration":null,"status":false})",
     false},
    {"no name and no price", R"({})",
     R"({"id":null,"displayName":"null for Ksh 0","name":null,"slug":null,"users":null,"usersMin":null,
         "usersMax":null,"price":null,"duration":null,"status":false})"},
    {"a price as text fails", R"({"price":"1500"})", nullptr},
};

TEST(SubscriptionPlanRecord, ReadsAndWrites) {
  for (const auto& c : kPlanCases) test::expectRecordCase<SubscriptionPlan>(c);
}

// Reading takes users_min and users_max, while writing produces usersMin and usersMax, so a plan's
// written form is not a way to store and restore it. Changing either set of names breaks this
// test. That 5 and 50 are read in the first place is checked by the first case of kPlanCases.
TEST(SubscriptionPlanRecord, CamelCaseKeysAreNotReadBack) {
  const auto plan =
      SubscriptionPlan::fromJson(json::parse(std::string_view(R"({"users_min":5,"users_max":50})")));
  const auto again = SubscriptionPlan::fromJson(plan.toJson());
  EXPECT_FALSE(again.usersMin);
  EXPECT_FALSE(again.usersMax);
}

// Stands between two raw literals, which supply the commas on both sides.
#define TX_NAMES "\"phone_no\":null,\"first_name\":null,\"middle_name\":null,\"last_name\":null"

// Here status has three outcomes: text is true for success in any letter case and false otherwise,
// while a number or a missing value is empty. The amounts differ too: the expected one accepts
// text, so "1500.75" gives 1500 and "abc" gives empty, but the received one takes numbers only, so
// "10" is empty. Unlike in a subscription, a created_at that can't be parsed is dropped without
// failing the record.
const RecordCase kTransactionCases[] = {
    {"amount text cut at the point; received text is empty; status success in any case",
     R"({"id":1,"amount":"1500.75","amount_received":"10","status":"SUCCESS","reference":"QX1"})",
     R"({"id":1,"code":null,"plan_name":null,"profile_name":null,"amount_expected":1500,"amount_received":null,
         "amount_rolled_over":null,"mpesa_receipt_no":"QX1",)" TX_NAMES
     R"(,"status":true,"payment_method":null,
         "currency":null,"date_created":null})"},
    {"amount from amount_expected; numbers truncate; other status text is false",
     R"({"amount_expected":99.9,"amount_received":50.5,"status":"failed","created_at":"2024-01-02T03:04:05Z"})",
     R"({"id":null,"code":null,"plan_name":null,"profile_name":null,"amount_expected":99,"amount_received":50,
         "amount_rolled_over":null,"mpesa_receipt_no":null,)" TX_NAMES
     R"(,"status":false,"payment_method":null,
         "currency":null,"date_created":"2024-01-02T03:04:05.000Z"})"},
    {"a numeric status is empty; a created_at that is no date is empty; text-of fields take numbers",
     R"({"status":1,"created_at":"soon","code":77,"amount":"abc"})",
     R"({"id":null,"code":"77","plan_name":null,"profile_name":null,"amount_expected":null,"amount_received":null,
         "amount_rolled_over":null,"mpesa_receipt_no":null,)" TX_NAMES
     R"(,"status":null,"payment_method":null,
         "currency":null,"date_created":null})"},
    {"date_created is read when created_at is missing", R"({"date_created":"2024-01-02 03:04:05"})",
     R"({"id":null,"code":null,"plan_name":null,"profile_name":null,"amount_expected":null,"amount_received":null,
         "amount_rolled_over":null,"mpesa_receipt_no":null,)" TX_NAMES
     R"(,"status":null,"payment_method":null,
         "currency":null,"date_created":"2024-01-02T03:04:05.000"})"},
    {"a school that is not an object fails", R"({"school":[1]})", nullptr},
};

TEST(TransactionRecord, ReadsAndWrites) {
  for (const auto& c : kTransactionCases) test::expectRecordCase<Transaction>(c);
}

// Both cases are read as Student; the teacher's are written inline in TeacherRecord. The number is
// written under no whichever key it came from, and always as text, so 12 becomes "12".
const RecordCase kStudentTeacherCases[] = {
    {"student number from no before admission_number", R"({"id":"A7","no":12,"admission_number":"x"})",
     R"({"id":"A7","no":"12","status":null})"},
    {"student status must be a bool", R"({"status":"yes"})", nullptr},
};

TEST(StudentRecord, ReadsAndWrites) {
  for (const auto& c : kStudentTeacherCases) test::expectRecordCase<Student>(c);
  // The identifier is text for either kind of id: a text id is returned as it is, a numeric one in
  // decimal.
  EXPECT_EQ(Student::fromJson(json::parse(std::string_view(R"({"id":"A7"})"))).identifier(),
            QStringLiteral("A7"));
  EXPECT_EQ(Student::fromJson(json::parse(std::string_view(R"({"id":7})"))).identifier(),
            QStringLiteral("7"));
}

TEST(TeacherRecord, ReadsAndWrites) {
  test::expectRecordCase<Teacher>({"teacher with a user", R"({"id":2,"status":false,"user":{"id":"5"}})",
                                   "{\"id\":2,\"status\":false,\"user\":{" EMPTY_USER("5") "}}"});
  test::expectRecordCase<Teacher>({"user that is not an object fails", R"({"user":5})", nullptr});
}

// The written form can't be read back, hence the false: it puts the page numbers at the top level,
// and a body without meta fails.
const RecordCase kPaginatedCases[] = {
    {"reads meta, writes flat",
     R"({"data":[],"meta":{"current_page":2,"from":11,"last_page":5,"per_page":10,"to":20,"total":48}})",
     R"({"current_page":2,"from":11,"last_page":5,"per_page":10,"to":20,"total":48})", false},
    {"a body without meta fails", R"({"data":[]})", nullptr},
    {"a page given as text fails", R"({"meta":{"current_page":"2"}})", nullptr},
};

TEST(PaginatedRecord, ReadsMeta) {
  for (const auto& c : kPaginatedCases) test::expectRecordCase<Paginated>(c);
}

// A given expiry_date takes precedence, even over expires_in, and one that can't be parsed leaves
// the token without an expiry instead of falling back to seven days. Without that key, expires_in
// counts seconds from now and may be text: "3600" adds 3,600,000,000 microseconds. With neither,
// the expiry is seven days after now. The first case also shows the access token being read from
// token.
TEST(TokenRecord, ExpiryFollowsExpiresInOrSevenDaysOrTheGivenDate) {
  // Passing a fixed now keeps the expected values exact and independent of the clock.
  const json::DateTime now{1'700'000'000'000'000, false};
  struct Case {
    const char* input;
    std::optional<qint64> expectedMicros;
  } cases[] = {
      {R"({"token":"abc","expires_in":"3600"})", now.microsecondsSinceEpoch + 3600'000'000LL},
      {R"({"access_token":"abc"})", now.microsecondsSinceEpoch + 7 * 24 * 3600'000'000LL},
      {R"({"access_token":"abc","expires_in":60,"expiry_date":"2024-01-01T00:00:00Z"})",
       1704067200'000'000LL},
      {R"({"access_token":"abc","expiry_date":"not a date"})", std::nullopt},
  };
  for (const auto& c : cases) {
    // Adds the input to any failure message, since the assertions below are shared by every case.
    SCOPED_TRACE(c.input);
    const Token token = Token::fromJson(json::parse(std::string_view(c.input)), now);
    EXPECT_EQ(token.accessToken, QStringLiteral("abc"));
    // Must be an ASSERT: it leaves the test on a mismatch, so the expiry is not dereferenced below
    // when it is empty.
    ASSERT_EQ(token.expiryDate.has_value(), c.expectedMicros.has_value());
    if (c.expectedMicros) {
      EXPECT_EQ(token.expiryDate->microsecondsSinceEpoch, *c.expectedMicros);
    }
  }
}

// The expiry is read as UTC but written as local time without Z, so the text differs from the
// input while the instant stays the same. That holds only if writing and reading happen in the
// same time zone. Using a given date also keeps the result free of the current time, as no now is
// passed here.
TEST(TokenRecord, WritesLocalExpiryAndReadsItBack) {
  const Token token = Token::fromJson(
      json::parse(std::string_view(R"({"access_token":"abc","token_type":"Bearer","expires_in":60,
                                                       "expiry_date":"2024-01-01T00:00:00Z"})")));
  const json::Json written = token.toJson();
  EXPECT_FALSE(QString::fromStdString(written["expiry_date"].get<std::string>()).endsWith(QLatin1Char('Z')));
  const Token again = Token::fromJson(written);
  EXPECT_EQ(again.expiryDate->microsecondsSinceEpoch, token.expiryDate->microsecondsSinceEpoch);
  EXPECT_EQ(again.tokenType, QStringLiteral("Bearer"));
  // The lifetime survives next to the date but doesn't move it: on reading back, the written
  // expiry_date again wins over these 60 seconds.
  EXPECT_EQ(again.expiresIn, 60);
}

}  // namespace
}  // namespace ovk
