/*
 * Shows plain snack bars and titled cards on one real window and reads back what its host holds:
 * the current content, its geometry, its text and its duration. Both kinds share that host, so
 * showing one has to clear the other, and hiding has to clear whichever is up.
 */
#include "support/test_env.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;

class SnackBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(900, 700);
    window.show();
  }
  // Looked up anew on each call, so no test keeps a host pointer across a show or a hide.
  SnackBar* host() { return SnackBar::of(&window); }
  QWidget window;
};

TEST_F(SnackBarTest, APlainSnackBarIsOneLineAcrossTheFootWithoutTitleIconOrCloseMark) {
  struct Row {
    const char* name;
    QString message;
    bool cut;
  };
  // The second message is 240 letters without a space, so it can only fit by being cut. The third
  // has a line break that must go from the shown text without the message counting as cut.
  const Row rows[] = {
      {"short", QStringLiteral("Enter the phone number that will receive the STK prompt."), false},
      {"too long for one line", QString(40, QLatin1Char('x')).repeated(6), true},
      {"with a break", QStringLiteral("Download failed.\nTry again."), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SnackBar::showPlain(&window, row.message);
    PlainSnackBarContent* plain = host()->currentPlain();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(host()->current());
    EXPECT_EQ(plain->message(), row.message);
    // The bar spans the window's 900 pixels and ends at its lower edge, at y = 700.
    EXPECT_EQ(host()->geometry(),
              QRect(0, 700 - PlainSnackBarContent::kHeight, 900, PlainSnackBarContent::kHeight));
    EXPECT_EQ(plain->geometry(), host()->rect());
    EXPECT_FALSE(plain->findChild<QToolButton*>());
    const QString shown = plain->shownText();
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    EXPECT_LE(plain->fontMetrics().horizontalAdvance(shown), plain->width());
    EXPECT_EQ(shown.endsWith(QChar(0x2026)), row.cut);
    EXPECT_EQ(host()->currentDuration(), std::chrono::milliseconds(SnackBar::kDefaultDuration));
  }
}

TEST_F(SnackBarTest, EitherKindReplacesTheOtherAtOnceAndHideTakesBoth) {
  // Twenty seconds differs from the 4 s expected of the plain bar below, so a duration left over
  // from the card would show.
  SnackBar::show(&window, QStringLiteral("Success"), QStringLiteral("Saved."), CustomSnackBarType::success(),
                 20s);
  ASSERT_TRUE(host()->current());
  SnackBar::showPlain(&window, QStringLiteral("Receipt download failed."));
  EXPECT_FALSE(host()->current());
  ASSERT_TRUE(host()->currentPlain());
  EXPECT_EQ(host()->currentDuration(), 4s);

  SnackBar::show(&window, QStringLiteral("Failed"), QStringLiteral("Later."), CustomSnackBarType::danger());
  EXPECT_FALSE(host()->currentPlain());
  ASSERT_TRUE(host()->current());
  // The card is back in the lower middle third.
  EXPECT_LT(host()->width(), 900 / 2);

  SnackBar::showPlain(&window, QStringLiteral("Again."));
  window.resize(1280, 800);
  // The host may follow the window's new size only once events have run, so the width is waited
  // for.
  EXPECT_TRUE(test::spinUntil([&] { return host()->width() == 1280; }));
  SnackBar::hideCurrent(&window);
  EXPECT_FALSE(host()->currentPlain());
  EXPECT_FALSE(host()->isVisible());
}

}  // namespace
}  // namespace ovk
