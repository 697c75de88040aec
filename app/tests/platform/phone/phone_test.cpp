/*
 * Checks phone numbers in two layers: PhoneNumbers turns national input into E.164 and tells
 * mobile numbers apart, and the form validators give a message or nullopt for a typed text.
 */
#include "core/platform/phone/phone_numbers.h"
#include "core/shared/form/phone_validators.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

TEST(PhoneTest, E164WithAndWithoutTrunkPrefix) {
  struct Case {
    const char* region;
    const char* national;
    const char* e164;
  };
  // 0712345678 and 712345678 both give +254712345678: a leading trunk 0 is dropped if typed, then
  // the dial code goes in front. Spaces, brackets and hyphens are dropped too.
  const Case cases[] = {
      {"KE", "0712345678", "+254712345678"},
      {"KE", "712345678", "+254712345678"},
      {"GB", "07400 123456", "+447400123456"},
      {"US", "(201) 555-0123", "+12015550123"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PhoneNumbers::toE164(QLatin1String(c.region), QLatin1String(c.national)), QLatin1String(c.e164))
        << c.national;
    EXPECT_TRUE(PhoneNumbers::isValidMobile(QLatin1String(c.region), QLatin1String(c.national)))
        << c.national;
  }
}

TEST(PhoneTest, MobileChecks) {
  const auto required = validators::phoneRequired();
  // The region comes from a callable, not a fixed value; here it is KE throughout.
  const auto mobile = validators::validMobile([] { return QStringLiteral("KE"); });
  EXPECT_EQ(required(QStringLiteral("  ")), validators::kPhoneRequiredMessage);
  EXPECT_EQ(mobile(QString()), std::nullopt);  // empty is the other check's business
  // Too short and not mobile give the same message.
  EXPECT_EQ(mobile(QStringLiteral("12")), validators::kInvalidMobileMessage);
  EXPECT_EQ(mobile(QStringLiteral("0201234567")), validators::kInvalidMobileMessage);  // a Nairobi landline
  EXPECT_EQ(mobile(QStringLiteral("0712345678")), std::nullopt);
}

TEST(PhoneTest, CountryList) {
  const auto us = PhoneNumbers::country(QStringLiteral("US"));
  ASSERT_TRUE(us);
  EXPECT_EQ(us->name, QStringLiteral("United States"));
  EXPECT_EQ(us->dialCode, 1);
  EXPECT_GT(PhoneNumbers::countries().size(), 200);
}

}  // namespace
}  // namespace ovk
