/*
 * Runs safeFileName over names on both sides of its 200-byte UTF-8 limit and compares each result
 * with the exact text expected. The cases mix characters of one to four bytes, so the limit falls
 * at different offsets inside a character.
 */
#include "core/platform/files/safe_name.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

// The name's limit is in UTF-8 bytes and the cut falls between characters.
TEST(SafeNameTest, LongNamesAreCutToTheByteLimitBetweenCharacters) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // a surrogate pair, 4 bytes
  // 66 three-byte characters are 198 bytes and a 67th would end at 201; 197 letters plus a pair
  // also make 201.
  struct Case {
    const char* name;
    QString in;
    QString out;
  } cases[] = {
      {"ASCII", QString(300, QLatin1Char('a')), QString(200, QLatin1Char('a'))},
      {"CJK (3 bytes each)", QString(200, QChar(0x8AB2)), QString(66, QChar(0x8AB2))},
      {"two-byte letters after one ASCII", QLatin1Char('a') + QString(150, QChar(0xE9)),
       QLatin1Char('a') + QString(99, QChar(0xE9))},
      {"surrogate pairs", emoji.repeated(100), emoji.repeated(50)},
      {"a pair that would cross the limit", QString(197, QLatin1Char('a')) + emoji,
       QString(197, QLatin1Char('a'))},
      {"short CJK unchanged", QString(10, QChar(0x8AB2)), QString(10, QChar(0x8AB2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString out = safeFileName(c.in);
    EXPECT_EQ(out, c.out);
    EXPECT_LE(out.toUtf8().size(), 200);
  }
}

}  // namespace
}  // namespace ovk
