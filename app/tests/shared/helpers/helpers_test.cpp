#include "shared/helpers/file_type_helper.h"
#include "shared/helpers/number_extension.h"
#include "shared/helpers/pagination_show_helper.h"
#include "shared/helpers/string_extension.h"
#include "shared/helpers/url_helper.h"
#include "shared/i10n/app_locales.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

TEST(HelpersTest, ReadableFileSize) {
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
  EXPECT_EQ(StringExtension::capitalize(QStringLiteral("hELLO")), QStringLiteral("Hello"));
  EXPECT_EQ(StringExtension::capitalize(QString()), QString());
}

TEST(HelpersTest, PagedUrl) {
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
  const Case cases[] = {{{}, 15, 40, -1}, {3, 15, 40, 2},  {5, 15, 70, 4},
                        {7, 15, 100, 5},  {6, {}, {}, -1}, {7, 0, 30, 29}};
  for (const auto& c : cases) EXPECT_EQ(PaginationShowHelper::get(c.last, c.per, c.total), c.expected);
}

TEST(HelpersTest, FileTypeByExactMime) {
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
  headers.clear();
  EXPECT_EQ(AppLocales::studentsTH().size(), 6);
  const auto types = AppLocales::userAccountTypes();
  ASSERT_EQ(types.size(), 3);
  EXPECT_EQ(types[2].value(QStringLiteral("name")).toString(), QStringLiteral("Individual"));
}

}  // namespace
}  // namespace ovk
