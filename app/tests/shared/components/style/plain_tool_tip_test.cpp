/*
 * Passes text full of markup, entities and stray angle brackets through plainToolTip() and an
 * ElidedLabel, and checks that a reader would see each character as it was sent.
 */
#include "ui/shared/components/style/plain_tool_tip.h"

#include "ui/shared/components/style/elided_label.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// What a tooltip shows: Qt lays it out as rich text when it looks like markup.
QString shown(const QString& toolTip) {
  if (!Qt::mightBeRichText(toolTip)) return toolTip;
  QTextDocument doc;
  // Rendering and reading back drops tags and joins runs of spaces, so the "Two  spaces" row would
  // come back changed if its markup went in unescaped.
  doc.setHtml(toolTip);
  return doc.toPlainText();
}

TEST(PlainToolTip, ShowsServerTextAsItReads) {
  const QString cases[] = {
      QStringLiteral("Fractions"),
      QStringLiteral("a < b and c > d"),
      QStringLiteral("<font color=red size=6><b>X</b></font><br><a href='https://x.test'>Amani</a>"),
      QStringLiteral("<img src=\"file:///etc/hostname\">Decimals"),
      QStringLiteral("Tom &amp; Jerry"),
      QStringLiteral("<qt>Two  spaces</qt>"),
  };
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(shown(plainToolTip(text)), text);
    ElidedLabel label(text, 1);
    EXPECT_EQ(shown(label.toolTip()), text);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
  }
}

}  // namespace
}  // namespace ovk
