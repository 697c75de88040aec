/*
 * Builds the menu of a SimplePopupMenu button that sits on a shown page, pops it up over that page
 * and hands it to a frame check, which answers with an empty string when it finds no problem.
 */
#include "support/frame_check.h"
#include "support/test_env.h"
#include "ui/shared/components/simple_popup_menu/simple_popup_menu.h"
#include "ui/shared/components/style/theme.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ovk {
namespace {

// The navy menu stands apart from the white page under it: rounded corners
// and a frame.
TEST(SimplePopupMenuTest, TheMenuIsAFramedCard) {
  theme::loadAppFonts();
  QWidget page;
  page.resize(400, 300);
  SimplePopupMenu::Options options;
  options.label = QStringLiteral("Add");
  auto* button = new SimplePopupMenu(
      options,
      {{{QStringLiteral("value"), QStringLiteral("single")},
        {QStringLiteral("label"), QStringLiteral("Add one")}}},
      [](const QVariant&) {}, &page);
  page.show();
  ASSERT_TRUE(test::waitExposed(&page));
  // Owned here and declared after the page, so the menu is destroyed before the page and its child
  // button.
  std::unique_ptr<QMenu> menu(button->buildMenu());
  menu->popup(button->mapToGlobal(QPoint(0, 45)));
  ASSERT_TRUE(test::waitExposed(menu.get()));
  EXPECT_EQ(test::frameProblem(menu.get()), QString());
}

}  // namespace
}  // namespace ovk
