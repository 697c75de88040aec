#include "shared/components/style/theme.h"

#include "errors/custom_snack_bar_type.h"
#include "shared/components/alert/alert.h"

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

}  // namespace
}  // namespace ovk
