/*
 * Pins how CsvDecoder turns raw bytes into rows: a byte order mark is skipped, the separator is
 * taken from a sep= line or guessed, quoted cells are joined and blank rows dropped. Input that is
 * not UTF-8 or leaves a quote open fails with a message instead of giving partial rows. The same
 * rows can be had as plain cells, with their line numbers, or through an indexed table, and the
 * tests hold these forms to the same rules.
 */
#include "core/shared/helpers/csv_decoder.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using Rows = std::vector<QStringList>;

// Reads the literals as UTF-8, so that expected cells such as "Zoë" equal the decoded text.
QStringList row(std::initializer_list<const char*> fields) {
  QStringList out;
  for (const char* f : fields) out << QString::fromUtf8(f);
  return out;
}

TEST(CsvDecoder, InputsToRows) {
  // The guess favours a separator that splits the lines evenly: in "a;b;c,d" and the two lines
  // after it, semicolons give 3 cells each time while commas give 2, 1 and 1. With "a,b;c" both
  // give 2, and comma wins as the earlier candidate. Trimming the sep= value must still let a tab
  // through, though a tab is white space itself. A row is blank when all its cells are empty, so
  // ",," goes but a row of "" and b stays.
  struct Case {
    const char* name;
    QByteArray input;
    Rows rows;
  } cases[] = {
      {"comma, LF", "a,b\n1,2\n", {row({"a", "b"}), row({"1", "2"})}},
      {"semicolon, CR LF", "a;b\r\n1;2", {row({"a", "b"}), row({"1", "2"})}},
      {"tab, CR", "a\tb\r1\t2\r", {row({"a", "b"}), row({"1", "2"})}},
      {"vertical bar", "a|b|c\n1|2|3", {row({"a", "b", "c"}), row({"1", "2", "3"})}},
      {"no separator at all: comma", "alone\nrow", {row({"alone"}), row({"row"})}},
      {"consistent counts beat a one-off",
       "a;b;c,d\n1;2;3\n4;5;6",
       {row({"a", "b", "c,d"}), row({"1", "2", "3"}), row({"4", "5", "6"})}},
      {"tie goes to the earlier candidate", "a,b;c", {row({"a", "b;c"})}},
      {"sep= names it and is no row", "sep=;\na;b,c\n1;2,3", {row({"a", "b,c"}), row({"1", "2,3"})}},
      {"sep= is trimmed", "sep= | \r\na|b", {row({"a", "b"})}},
      {"sep= names a tab", "sep=\t\na\tb", {row({"a", "b"})}},
      {"byte order mark skipped",
       "\xEF\xBB\xBF"
       "a;b\n1;2",
       {row({"a", "b"}), row({"1", "2"})}},
      {"byte order mark before sep=",
       "\xEF\xBB\xBF"
       "sep=,\na,b",
       {row({"a", "b"})}},
      {"quotes keep separators, breaks and doubled quotes",
       "\"x,y\",\"line\nbreak\",\"say \"\"hi\"\"\"\n",
       {row({"x,y", "line\nbreak", "say \"hi\""})}},
      {"empty quoted field", "\"\",b", {row({"", "b"})}},
      {"blank rows dropped", "a,b\n\n,\n\r\n1,2\n,,\n", {row({"a", "b"}), row({"1", "2"})}},
      {"fields kept as written", " a , 007 ,", {row({" a ", " 007 ", ""})}},
      {"UTF-8 text", "Zoë,Ngʼang'a", {row({"Zoë", "Ngʼang'a"})}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    const auto result = CsvDecoder::decode(c.input);
    // The assertion ends the test before value() is read from a failed result.
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result.value(), c.rows) << c.name;
  }
}

TEST(CsvDecoder, TextThatIsNotUtf8Fails) {
  // The array ends with a two-byte terminator, which the sizes below leave off. Plain letters in
  // UTF-16 have a zero as every second byte, and each byte is valid UTF-8 by itself, so without a
  // byte order mark only the refusal of NUL bytes catches such a file.
  const char16_t utf16[] = u"a,b\n1,2\n";
  struct Case {
    const char* name;
    QByteArray input;
  } cases[] = {
      {"a malformed sequence", QByteArray("a,b\n\xC3\x28,1")},
      {"a byte never in UTF-8", QByteArray("\xFF")},
      {"a sequence cut at the end", QByteArray("ok,\xE2\x82")},
      {"an overlong form", QByteArray("a,\xC0\xAF")},
      {"a surrogate", QByteArray("a,\xED\xA0\x80")},
      {"past U+10FFFF", QByteArray("a,\xF4\x90\x80\x80")},
      {"a NUL byte", QByteArray("a,b\n1,").append('\0')},
      {"UTF-16 without a byte order mark",
       QByteArray(reinterpret_cast<const char*>(utf16), sizeof utf16 - 2)},
      {"UTF-16 with its byte order mark",
       QByteArray("\xFF\xFE").append(reinterpret_cast<const char*>(utf16), sizeof utf16 - 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = CsvDecoder::decode(c.input);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 10061);
    // failure() is tested before it is dereferenced for the detail.
    ASSERT_TRUE(result.error().failure());
    EXPECT_EQ(result.error().failure()->detail, QStringLiteral("The file is not valid UTF-8 text."));
  }
  // The longest sequences at their limits are text.
  EXPECT_TRUE(CsvDecoder::decode(QByteArray("\xF4\x8F\xBF\xBF,\xEF\xBF\xBD,\xF0\x90\x80\x80")));
}

// A quote never closed would make one cell of the rest of the file: the
// failure names the line the quote opens on.
TEST(CsvDecoder, AQuoteNeverClosedFailsWithItsLine) {
  struct Case {
    const char* name;
    QByteArray input;
    int line;
  } cases[] = {
      {"on a later row", "a,b\n1,2\n\"3,4\n5,6\n", 3},
      {"in a row's last cell, no break at the end", "a,b\n1,\"2", 2},
      {"after a closed cell holding a break", "a,\"x\ny\"\n\n1,\"2\n3,4", 4},
      {"after sep=", "sep=;\n\"a;b", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = CsvDecoder::decode(c.input);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 10061);
    ASSERT_TRUE(result.error().failure());
    EXPECT_EQ(result.error().failure()->detail, CsvDecoder::unclosedQuoteMessage(c.line));
    // Comparing with unclosedQuoteMessage alone would still pass if that function left the number
    // out, so the start of the text is checked too.
    EXPECT_TRUE(result.error().failure()->detail.startsWith(QStringLiteral("Line %1 ").arg(c.line)));
  }
  // A quote inside a cell, not at its start, opens nothing.
  const auto inside = CsvDecoder::decode("size,name\n5\" tall,x\n");
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside.value().back(), row({"5\" tall", "x"}));
}

TEST(CsvDecoder, ATableReadsTheSameRowsAsTheDecoder) {
  const QByteArray input("sep=;\nh;h\n\n\"x;\ny\";\"q\"\"\"\r\n;\nlast;row");
  const auto table = CsvDecoder::index(input);
  ASSERT_TRUE(table);
  ASSERT_EQ(table.value().size(), 3);
  const std::vector<QStringList> cells{row({"h", "h"}), row({"x;\ny", "q\""}), row({"last", "row"})};
  const std::vector<int> lines{2, 4, 7};
  for (qsizetype i = 0; i < table.value().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table.value().cells(i), cells[static_cast<std::size_t>(i)]);
    EXPECT_EQ(table.value().cellCount(i), 2);
    EXPECT_EQ(table.value().line(i), lines[static_cast<std::size_t>(i)]);
  }
}

TEST(CsvDecoder, RowsKnowTheLineTheyStartOn) {
  struct Case {
    const char* name;
    QByteArray input;
    std::vector<int> lines;
  } cases[] = {
      {"one row a line", "a,b\n1,2\n3,4", {1, 2, 3}},
      {"blank lines still count", "a,b\n\n,\n1,2\r\n\r\n3,4\n", {1, 4, 6}},
      {"a quoted break moves on a line", "a,\"x\r\ny\"\n1,\"p\rq\rr\"\n3,4", {1, 3, 6}},
      {"sep= is line 1", "\xEF\xBB\xBFsep=;\na;b\n1;2", {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = CsvDecoder::decodeRows(c.input);
    ASSERT_TRUE(result);
    std::vector<int> lines;
    for (const auto& r : result.value()) lines.push_back(r.line);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(CsvDecoder, DetectionLooksAtTheFirstTenLinesOnly) {
  QString text;
  for (int i = 0; i < 10; ++i) text += QStringLiteral("a;b\n");
  // The eleventh line has 25 commas against one semicolon in each line before it, enough to sway a
  // guess that read this far.
  text += QStringLiteral("x,y,z,w,v,u,t,s,r,q,p,o,n,m,l,k,j,i,h,g,f,e,d,c,b,a\n");
  EXPECT_EQ(CsvDecoder::detectSeparator(text), QStringLiteral(";"));
}

}  // namespace
}  // namespace ovk
