/*
 * Gives one long text to an ElidedLabel under each pairing of line count, width and tooltip
 * options, then resizes the label from roomy to narrow. The shown text and the tooltip must follow
 * the width, while fullText() keeps the whole string.
 */
#include "ui/shared/components/style/elided_label.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace ovk {
namespace {

const QString kLong = QStringLiteral("Fractions, decimals and percentages for the second term");

// Each way the label is used, narrow and wide: what it shows, its tooltip and
// the width it asks for.
TEST(ElidedLabel, CutsToItsWidthAndShowsTheWholeTextAsItsOptionsSay) {
  const struct Row {
    const char* use;
    int maxLines;
    ElidedLabel::Width width;
    ElidedLabel::ToolTip toolTip;
  } rows[] = {
      {"a card's name", 1, ElidedLabel::Width::given, ElidedLabel::ToolTip::always},
      {"a card's two-line title", 2, ElidedLabel::Width::given, ElidedLabel::ToolTip::always},
      {"a bar's title", 1, ElidedLabel::Width::wholeText, ElidedLabel::ToolTip::whenCut},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.use);
    ElidedLabel label(QString(), row.maxLines, theme::text::kBody, theme::kBlack);
    label.setWidthAsked(row.width);
    label.setToolTipShown(row.toolTip);
    label.setFullText(kLong);
    label.show();  // a hidden widget gets its resize events only when shown
    const QFontMetrics metrics(label.font());
    const int whole = metrics.horizontalAdvance(kLong);

    // With 20 pixels to spare nothing is cut, so a whenCut tooltip has to be empty here.
    label.resize(whole + 20, 60);
    EXPECT_EQ(label.text(), kLong);
    EXPECT_EQ(label.toolTip(), row.toolTip == ElidedLabel::ToolTip::always ? kLong : QString());

    // At 120 pixels the text overflows even two lines, so every row must use all its lines and end
    // the last one with an ellipsis.
    label.resize(120, 60);
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), row.maxLines);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), 120);
    EXPECT_EQ(label.toolTip(), kLong);
    EXPECT_EQ(label.fullText(), kLong);

    if (row.width == ElidedLabel::Width::wholeText) {
      // The hint stays at the whole text's width although the label is now 120 wide, and the zero
      // minimum lets a layout squeeze it.
      EXPECT_EQ(label.sizeHint().width(), whole + 2);
      EXPECT_EQ(label.minimumSizeHint().width(), 0);
    } else {
      // With an Ignored policy a layout disregards the hint's width, so a long name cannot widen
      // its card.
      EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    }
  }
}

}  // namespace
}  // namespace ovk
