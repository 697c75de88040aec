#include "model/demo_time.h"

#include <gtest/gtest.h>

namespace ovk::dev {
namespace {

// The one text form of the demo's times, as the app reads them: written to
// the second or to the microsecond, and read back to the second.
TEST(DemoTimeTest, WritesAndReadsTheOneForm) {
  struct Case {
    long long seconds;
    std::optional<long long> microseconds;
    const char* text;
  };
  const Case cases[] = {
      {0, std::nullopt, "1970-01-01T00:00:00Z"},           {1767600000, std::nullopt, "2026-01-05T08:00:00Z"},
      {1709251199, std::nullopt, "2024-02-29T23:59:59Z"},  {1709251199, 5, "2024-02-29T23:59:59.000005Z"},
      {1767600000, 999999, "2026-01-05T08:00:00.999999Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isoTime(c.seconds, c.microseconds), c.text);
    EXPECT_EQ(isoTimeSeconds(c.text), c.seconds);
  }
  for (const char* unreadable : {"", "soon", "2026-01-05", "2026-01-05 08:00:00Z"}) {
    SCOPED_TRACE(unreadable);
    EXPECT_EQ(isoTimeSeconds(unreadable), std::nullopt);
    EXPECT_EQ(secondsUntil(unreadable), 0);
  }
}

// Times set from now read back as that far from now.
TEST(DemoTimeTest, TimesFromNowReadBackAsSet) {
  for (const long long seconds : {-33LL * 86400, 0LL, 3600LL, 24LL * 86400}) {
    SCOPED_TRACE(seconds);
    // Bracketed by the clock read before and after, however long the
    // calls take.
    const long long before = nowSeconds();
    const std::optional<long long> at = isoTimeSeconds(isoFromNow(seconds));
    const long long after = nowSeconds();
    ASSERT_TRUE(at);
    EXPECT_GE(*at, before + seconds);
    EXPECT_LE(*at, after + seconds);
    const long long until = secondsUntil(isoFromNow(seconds));
    EXPECT_LE(until, seconds);
    EXPECT_GE(until, seconds - (nowSeconds() - before));
  }
}

}  // namespace
}  // namespace ovk::dev
