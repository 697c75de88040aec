/*
 * Pins the exact output of small stateless helpers: sizes and numbers as text, paged addresses,
 * page bars, file kinds and label lists. Most tests run a table of inputs against expected values.
 * The page bar is also swept through every combination of a small range and checked against rules
 * instead of fixed answers.
 */
#include "core/shared/helpers/file_type_helper.h"
#include "core/shared/helpers/number_extension.h"
#include "core/shared/helpers/pagination_show_helper.h"
#include "core/shared/helpers/string_extension.h"
#include "core/shared/helpers/url_helper.h"
#include "core/shared/i10n/app_locales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ovk {
namespace {

TEST(HelpersTest, ReadableFileSize) {
  // The unit steps up well before 1024 is reached: 31 stays in bytes, while 40 is 0.04 kB and
  // shows as 0, and 600 is 0.59 kB and shows as 0.6. In the same way 1000000000 reads 0.9 GB, not
  // 954 MB. TB is the largest unit, so bigger values grow in number instead.
  const std::pair<double, const char*> cases[] = {
      {0, "0 KB"},
      {-5, "0 KB"},
      {1, "1 B"},
      {31, "31 B"},
      {40, "0 kB"},
      {600, "0.6 kB"},
      {1536, "1.5 kB"},
      {1048576, "1 MB"},
      {5000000, "4.8 MB"},
      {1000000000, "0.9 GB"},
      {1536.0 * 1024 * 1024 * 1024 * 1024, "1,536 TB"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(FileFormatter::readableFileSize(bytes), QLatin1String(text)) << bytes;
}

TEST(HelpersTest, ShortSizeInLowDiskMessage) {
  // Unlike readableFileSize, this one changes unit exactly at 1024 and shows two decimals unless
  // the value is whole.
  const std::pair<qint64, const char*> cases[] = {
      {1023, "1023 B"}, {1024, "1 KB"}, {1536, "1.50 KB"}, {3 * 1048576LL, "3 MB"}, {5LL << 40, "5 TB"}};
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(FileFormatter::shortSize(bytes), QLatin1String(text)) << bytes;
  EXPECT_EQ(AppLocales::labelLowDiskSpaceMessage(QStringLiteral("C:"), 2048),
            QStringLiteral("There is not enough space available on the disk(C:). Free up 2 KB to proceed."));
}

TEST(HelpersTest, NumbersAndText) {
  EXPECT_EQ(NumberExtension::toNumber(1500), QStringLiteral("1,500"));
  EXPECT_EQ(NumberExtension::toNumber(0), QStringLiteral("0"));
  EXPECT_EQ(NumberExtension::toNumber(1200000), QStringLiteral("1,200,000"));
  EXPECT_EQ(StringExtension::capitalize(QStringLiteral("ksh")), QStringLiteral("Ksh"));
  // The rest of the word is lowered, not just the first letter raised.
  EXPECT_EQ(StringExtension::capitalize(QStringLiteral("hELLO")), QStringLiteral("Hello"));
  EXPECT_EQ(StringExtension::capitalize(QString()), QString());
}

TEST(HelpersTest, PagedUrl) {
  // With or without a trailing slash the result is the same, with a single slash before the query.
  EXPECT_EQ(UrlHelper::parse(QStringLiteral("https://h/api/students"), 2).toString(),
            QStringLiteral("https://h/api/students/?itemsPerPage=15&currentPage=2"));
  EXPECT_EQ(UrlHelper::parse(QStringLiteral("https://h/api/students/"), 2).toString(),
            QStringLiteral("https://h/api/students/?itemsPerPage=15&currentPage=2"));
}

TEST(HelpersTest, PaginationShowCount) {
  using O = std::optional<int>;
  struct Case {
    O last, per, total;
    int expected;
  };
  // A missing last page, or a missing page size and total, gives -1. At 15 a page, 40 items fill 3
  // pages and give 2, and 70 fill 5 and give 4, but 100 fill 7 and give 5. A page size of 0 must
  // not end in a division by zero.
  const Case cases[] = {{{}, 15, 40, -1}, {3, 15, 40, 2},  {5, 15, 70, 4},
                        {7, 15, 100, 5},  {6, {}, {}, -1}, {7, 0, 30, 29}};
  for (const auto& c : cases) EXPECT_EQ(PaginationShowHelper::get(c.last, c.per, c.total), c.expected);
}

// What the page-number bar shows between its arrows: 0 marks a gap.
TEST(HelpersTest, PageSlotsOfTheBar) {
  using Slots = std::vector<int>;
  // The bar shows min(count + 1, fit) numbers, kept within 1 and last: 7 pages with a count of 5
  // give 6 numbers. Gaps come on top of fit, so a fit of 7 can give 9 slots.
  struct Case {
    const char* what;
    int last, current, count, fit;
    Slots expected;
  };
  const Case cases[] = {
      {"one page", 1, 1, 0, 10, {1}},
      {"all fit", 5, 3, 4, 10, {1, 2, 3, 4, 5}},
      {"the count bounds them", 7, 1, 5, 10, {1, 2, 3, 4, 5, 0, 7}},
      {"a school's roll, in the middle", 668, 334, 667, 7, {1, 0, 332, 333, 334, 335, 336, 0, 668}},
      {"at the start", 668, 1, 667, 7, {1, 2, 3, 4, 5, 6, 0, 668}},
      {"at the end", 668, 668, 667, 7, {1, 0, 663, 664, 665, 666, 667, 668}},
      {"a current page past the last", 12, 40, 11, 5, {1, 0, 9, 10, 11, 12}},
      {"a current page of 0", 12, 0, 11, 5, {1, 2, 3, 4, 0, 12}},
      {"a count of 0 leaves the current page alone", 668, 10, 0, 20, {0, 10, 0}},
      {"room for two", 668, 10, 667, 2, {0, 9, 10, 0}},
      {"no pages", 0, 1, 0, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PaginationShowHelper::pageSlots(c.last, c.current, c.count, c.fit), c.expected);
  }
  // Every combination of a small range: rising numbers within 1..last, the
  // current one always, as many as the count and the width allow, the ends
  // once three show, and a gap exactly where pages are left out.
  for (int last = 1; last <= 16; ++last)
    for (int current = 0; current <= last + 1; ++current)
      for (int count = -1; count <= last; ++count)
        for (int fit = 1; fit <= last + 1; ++fit) {
          const Slots slots = PaginationShowHelper::pageSlots(last, current, count, fit);
          SCOPED_TRACE(::testing::Message() << last << " " << current << " " << count << " " << fit);
          Slots pages;
          // Starting from 0 lets the first number follow the same rule as the others: a gap has to
          // stand before it exactly when it is above 1.
          int previous = 0;
          for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] == PaginationShowHelper::kGap) continue;
            ASSERT_GT(slots[i], previous);
            const bool gapBefore = i > 0 && slots[i - 1] == PaginationShowHelper::kGap;
            ASSERT_EQ(gapBefore, slots[i] > previous + 1);
            pages.push_back(previous = slots[i]);
          }
          // The loop sees only gaps that come before a number, so the one at the end is checked
          // here.
          ASSERT_EQ(!slots.empty() && slots.back() == PaginationShowHelper::kGap, previous < last);
          // With a count of -1 the minimum is 0 and the clamp raises it to 1, because the current
          // page is shown even then.
          const int want = std::clamp(std::min(count + 1, fit), 1, last);
          ASSERT_EQ(static_cast<int>(pages.size()), want);
          ASSERT_GE(pages.front(), 1);
          ASSERT_LE(pages.back(), last);
          // The sweep also passes 0 and last + 1 as the current page; these stand for the nearest
          // real page.
          ASSERT_TRUE(std::find(pages.begin(), pages.end(), std::clamp(current, 1, last)) != pages.end());
          // With one or two numbers there is no room for both ends and the pages around the
          // current one, as in 0, 9, 10, 0 above.
          if (want >= 3) {
            ASSERT_TRUE(pages.front() == 1 && pages.back() == last);
          }
        }
}

TEST(HelpersTest, FileTypeByExactMime) {
  // The whole type is compared as written: capitals make it unknown, and so does "audio/mp3"
  // although "audio/wav" is audio, so the part before the slash does not decide.
  const std::pair<std::optional<QString>, const char*> cases[] = {
      {QStringLiteral("video/webm"), "video"},    {QStringLiteral("audio/wav"), "audio"},
      {QStringLiteral("application/pdf"), "pdf"}, {QStringLiteral("Video/MP4"), "unknown"},
      {QStringLiteral("audio/mp3"), "unknown"},   {std::nullopt, "unknown"}};
  for (const auto& [mime, kind] : cases)
    EXPECT_EQ(FileTypeHelper::getFileTypeFromMimeType(mime), QLatin1String(kind));
}

TEST(HelpersTest, LocaleListsAreFresh) {
  auto headers = AppLocales::studentsTH();
  ASSERT_EQ(headers.size(), 6);
  EXPECT_EQ(headers.last(), QString());
  // Emptying this copy must not reach the next caller, as it would if a shared list were handed
  // out by reference.
  headers.clear();
  EXPECT_EQ(AppLocales::studentsTH().size(), 6);
  const auto types = AppLocales::userAccountTypes();
  ASSERT_EQ(types.size(), 3);
  EXPECT_EQ(types[2].value(QStringLiteral("name")).toString(), QStringLiteral("Individual"));
}

}  // namespace
}  // namespace ovk
