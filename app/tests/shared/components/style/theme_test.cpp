#include "ui/shared/components/style/theme.h"

#include "core/errors/custom_snack_bar_type.h"
#include "ui/shared/components/alert/alert.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// The snack-bar kinds keep their colours in the core layer, the alert takes
// them from the theme: a palette change must not split the two.
TEST(ThemeTest, FeedbackKindsAgreeBetweenSnackBarsAlertsAndTheme) {
  struct Row {
    CustomSnackBarType type;
    QRgb color;
  };
  const Row rows[] = {{CustomSnackBarType::danger(), theme::kDanger},
                      {CustomSnackBarType::success(), theme::kSuccess},
                      {CustomSnackBarType::help(), theme::kHelp}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type.name.toStdString());
    EXPECT_EQ(row.type.color, row.color);
    EXPECT_EQ(Alert(QString(), row.type.name).color(), row.color);
  }
}

// Style sheets read the alpha channel too; a lost or shifted one shows as a
// wrong tint or an invisible fill.
TEST(ThemeTest, CssCarriesEveryChannel) {
  const std::pair<QRgb, const char*> rows[] = {
      {theme::kNavy, "rgba(34, 52, 98, 255)"},
      {theme::kWhiteDimmed, "rgba(255, 255, 255, 179)"},
      {theme::kScrim, "rgba(0, 0, 0, 90)"},
      {theme::withAlpha(theme::kRed, 0), "rgba(145, 32, 32, 0)"},
      {theme::withAlpha(theme::kWhiteDimmed, 255), "rgba(255, 255, 255, 255)"},
  };
  for (const auto& [argb, css] : rows) EXPECT_EQ(theme::css(argb), QLatin1String(css)) << std::hex << argb;
}

// The wordmark's green square emblem in `picture`, in physical pixels.
QRect emblemOf(const QImage& picture) {
  QRect box;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.alpha() > 128 && c.green() - c.red() > 40 && c.green() > c.blue()) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// The 280x120 wordmark keeps its shape in any box and at any scale: drawn
// as large as fits and centred. Its emblem is a square, 92/280 of the
// picture's width, centred on the picture's height.
TEST(ThemeTest, ImagesKeepTheirAspectRatioInAnyBox) {
  struct Case {
    const char* name;
    QSize box;
    qreal scale;
  } cases[] = {
      {"a header's square", {22, 22}, 1.0},  {"the same at 150 %", {22, 22}, 1.5},
      {"the welcome view", {88, 88}, 1.0},   {"a wide box", {150, 100}, 1.0},
      {"a box wider still", {400, 60}, 1.5}, {"a tall box", {40, 200}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPixmap pixmap = theme::image(QStringLiteral("ovk.svg"), c.box, c.scale);
    EXPECT_EQ(pixmap.size(), c.box * c.scale);
    EXPECT_EQ(pixmap.devicePixelRatio(), c.scale);
    const QRect emblem = emblemOf(pixmap.toImage());
    ASSERT_FALSE(emblem.isEmpty());
    const double width = std::min(c.box.width() * 1.0, c.box.height() * 280.0 / 120.0) * c.scale;
    EXPECT_NEAR(emblem.width(), width * 92 / 280, 1.5);
    EXPECT_NEAR(emblem.height(), emblem.width(), 1.5);
    EXPECT_NEAR(emblem.center().y() + 0.5, pixmap.height() / 2.0, 1.0);
  }
}

}  // namespace
}  // namespace ovk
