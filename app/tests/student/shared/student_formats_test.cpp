/*
 * Pins how the student pages print dates, time spent and percentages, including absent and
 * out-of-range input. The date test switches the process's time zone through ZoneScope, because
 * one date format follows UTC and the other local time. The other tests are tables of input and
 * expected text.
 */
#include "core/student/shared/formats.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

namespace ovk::student {
namespace {

// Runs with the process in another time zone, then puts the old one back.
class ZoneScope {
 public:
  // Both members are read before the body overwrites TZ. tzset() makes the C library take in the
  // new value; without it, local times could still use the old zone.
  explicit ZoneScope(const char* zone) : _old(qgetenv("TZ")), _had(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ZoneScope() {
    if (_had) {
      qputenv("TZ", _old);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  QByteArray _old;
  // qgetenv returns an empty array for an unset variable as well as an empty one, so this flag
  // decides between putting back and unsetting.
  bool _had;
};

// Built in the process's own zone, so the expected clock time holds wherever the tests run.
json::DateTime localAt(int hour, int minute) {
  return json::fromQDateTime(QDateTime(QDate(2025, 3, 5), QTime(hour, minute), Qt::LocalTime));
}

TEST(StudentFormats, Dates) {
  const auto lateUtc = json::parseIsoDate(QStringLiteral("2024-12-31T23:30:00Z"));
  ASSERT_TRUE(lateUtc);
  // 23:30 UTC is 8:30 on Jan 1 in Tokyo and 15:30 on Dec 31 in Los Angeles, so a local date would
  // fail in Tokyo.
  for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    SCOPED_TRACE(zone);
    const ZoneScope scope(zone);
    EXPECT_EQ(formats::bookmarkDate(*lateUtc), QStringLiteral("Dec 31, 2024"));
  }
  // In Tokyo the same instant is already the next year on the history card.
  {
    const ZoneScope scope("Asia/Tokyo");
    EXPECT_EQ(formats::historyDate(lateUtc), QStringLiteral("Jan 1, 2025 · 8:30 AM"));
  }
  const struct {
    std::optional<json::DateTime> date;
    const char* shown;
  } history[] = {
      {localAt(0, 5), "Mar 5, 2025 · 12:05 AM"},
      {localAt(12, 0), "Mar 5, 2025 · 12:00 PM"},
      {localAt(15, 7), "Mar 5, 2025 · 3:07 PM"},
      {std::nullopt, "—"},
  };
  for (const auto& row : history) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(formats::historyDate(row.date), QString::fromUtf8(row.shown));
  }
}

// Units of zero are left out, and seconds are dropped once there are hours: 7199 is 1 h, 59 min
// and 59 s, shown as 1h 59m. Zero and negative times read like an absent one.
TEST(StudentFormats, TimeSpent) {
  const struct {
    std::optional<qint64> seconds;
    const char* shown;
  } rows[] = {{std::nullopt, "—"}, {0, "—"},      {-5, "—"},    {45, "45s"},
              {60, "1m"},          {61, "1m 1s"}, {3600, "1h"}, {7199, "1h 59m"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.seconds.value_or(-999));
    EXPECT_EQ(formats::timeSpent(row.seconds), QString::fromUtf8(row.shown));
  }
}

TEST(StudentFormats, Percents) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::optional<double> percent;
    bool completed;
    double value;
    const char* rounded;
  } rows[] = {
      {"37.5", 37.5, false, 37.5, "38"},
      {"120", 120.0, false, 100.0, "100"},
      {"negative", -3.0, false, 0.0, "0"},
      {"NaN in progress", nan, false, 0.0, "0"},
      {"NaN completed", nan, true, 100.0, "100"},
      {"infinite", std::numeric_limits<double>::infinity(), false, 0.0, "0"},
      {"absent completed", std::nullopt, true, 100.0, "100"},
      {"absent in progress", std::nullopt, false, 0.0, "0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const double value = formats::lessonPercent(row.percent, row.completed);
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(formats::roundedPercent(value), QString::fromUtf8(row.rounded));
  }
}

}  // namespace
}  // namespace ovk::student
