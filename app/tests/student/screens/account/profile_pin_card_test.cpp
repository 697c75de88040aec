/*
 * Drives the profile PIN card against a test server and checks its boxes, note, snack bar and
 * removal dialog, and which requests leave it. Setup signs in and shows a fresh card; the tests
 * type digits into the boxes, click change or remove, and spin the event loop until the answer has
 * been handled. A removal sends nothing until the delete button of its dialog is clicked. Digits
 * stay in the boxes after a refusal and are cleared after a success, so several tests go on with
 * what an earlier step left there.
 */
#include "core/platform/clock/clock.h"
#include "support/account_fixture.h"
#include "support/frame_check.h"
#include "support/screenshot.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/delete_dialog/delete_dialog.h"
#include "ui/student/screens/account/account_details.h"
#include "ui/student/screens/landing/components/pin_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

class ProfilePinCardTest : public test::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    ProfileCard c = card(QStringLiteral("p-1"));
    // Eight o'clock UTC is still January 5 in any zone from UTC-8 to UTC+14, so the note names the
    // same day there even if the time is read as local.
    c.profile.pinSetAt = json::fromQDateTime(QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC));
    pinCard = std::make_unique<ProfilePinCard>(c);
    pinCard->resize(600, 500);
    pinCard->show();
    // A widget only reports hasFocus() while its window is the active one, and show() alone does
    // not ensure that; the focus checks depend on this call.
    QApplication::setActiveWindow(pinCard.get());
  }
  // The card goes first, the reverse of SetUp. Left to the fixture's destructor, it would outlive
  // the base TearDown, which runs before any member is destroyed.
  void TearDown() override {
    pinCard.reset();
    AccountTest::TearDown();
  }
  // Sends digit i straight to box i instead of following the focus, so "123" fills boxes 0 to 2
  // and leaves box 3 as it was. Nothing is cleared beforehand: a row that already holds digits
  // needs clear() first.
  void type(ProfilePinCard::Row row, const char* digits) {
    for (int i = 0; digits[i] != '\0'; ++i) QTest::keyClick(pinCard->row(row)->box(i), digits[i]);
  }
  // Joins the rows in the order current, next, confirm. Empty rows keep their separators, so three
  // empty rows give two spaces, and a lone current PIN gives "1234" followed by two spaces.
  QString boxes() const {
    QStringList out;
    for (auto row : {ProfilePinCard::Current, ProfilePinCard::Next, ProfilePinCard::Confirm})
      out << pinCard->row(row)->value();
    return out.join(u' ');
  }
  // Searches anew on each call, so nullptr means that no removal dialog exists under the card at
  // that moment.
  DeleteDialog* dialog() const {
    return pinCard->findChild<DeleteDialog*>(QStringLiteral("remove-pin-dialog"));
  }

  std::unique_ptr<ProfilePinCard> pinCard;
};

TEST_F(ProfilePinCardTest, DigitsAreDotsAndTheFocusMovesOn) {
  PinBoxes* row = pinCard->row(ProfilePinCard::Next);
  row->box(0)->setFocus();
  QTest::keyClick(row->box(0), '5');
  EXPECT_TRUE(row->box(1)->hasFocus());
  // displayText() is what the user sees, the mask, while value() still returns the digit itself.
  EXPECT_EQ(row->box(0)->displayText(), QStringLiteral("•"));
  QTest::keyClick(row->box(1), 'a');
  EXPECT_EQ(row->value(), QStringLiteral("5"));
  // The letter was refused, so box 1 is empty; Backspace there steps back to box 0 and takes its 5
  // away.
  QTest::keyClick(row->box(1), Qt::Key_Backspace);
  EXPECT_TRUE(row->box(0)->hasFocus());
  EXPECT_EQ(row->value(), QString());
  // '1' + i types 1, 2, 3 and 4. The fourth digit fills the row, which then gives up the focus
  // altogether.
  for (int i = 0; i < 4; ++i) QTest::keyClick(row->box(i), char('1' + i));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(row->box(i)->hasFocus());
  EXPECT_EQ(row->value(), QStringLiteral("1234"));
  EXPECT_EQ(pinCard->findChild<QLabel*>(QStringLiteral("pin-note"))->text(),
            QStringLiteral("A PIN protects this profile. PIN last changed Jan 5, 2026."));
}

// All of these must be stopped in the card itself: the notice appears, no dialog opens, and the
// request count after the loop covers the four cases together.
TEST_F(ProfilePinCardTest, IncompleteOrMismatchingInputSendsNothing) {
  struct Case {
    const char* name;
    const char* current;
    const char* next;
    const char* confirm;
    bool remove;
    const char* message;
  } cases[] = {
      {"change with a short current PIN", "123", "5678", "5678", false, "Enter all three 4-digit PINs."},
      {"change without a confirmation", "1234", "5678", "", false, "Enter all three 4-digit PINs."},
      {"one digit differs", "1234", "5678", "5679", false, "New PIN and confirmation don't match."},
      {"remove with a short current PIN", "123", "", "", true, "Enter your current PIN to remove the lock."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one card, so the digits of the case before have to go first.
    for (auto row : {ProfilePinCard::Current, ProfilePinCard::Next, ProfilePinCard::Confirm})
      pinCard->row(row)->clear();
    type(ProfilePinCard::Current, c.current);
    type(ProfilePinCard::Next, c.next);
    type(ProfilePinCard::Confirm, c.confirm);
    (c.remove ? pinCard->removeButton() : pinCard->changeButton())->click();
    EXPECT_EQ(snack(pinCard.get()), QStringLiteral("Notice|") + QString::fromUtf8(c.message));
    EXPECT_EQ(dialog(), nullptr);
  }
  EXPECT_EQ(requestsTo("/pin"), std::size_t{0});
}

// The demo profile's PIN is 1234, so 9999 is refused and 1234 accepted.
TEST_F(ProfilePinCardTest, ChangeClearsTheBoxesOnlyOnSuccess) {
  type(ProfilePinCard::Current, "9999");
  type(ProfilePinCard::Next, "5678");
  type(ProfilePinCard::Confirm, "5678");
  pinCard->changeButton()->click();
  pinCard->removeButton()->click();  // ignored while the change runs
  ASSERT_TRUE(test::spinUntil([&] { return !pinCard->changeButton()->isLoading(); }));
  // The model's title and the server's message, always as "danger".
  EXPECT_EQ(snack(pinCard.get()).toStdString(), "Form validation error!|The current PIN is incorrect.");
  EXPECT_EQ(SnackBar::of(pinCard.get())->current()->type().name, QStringLiteral("danger"));
  EXPECT_EQ(boxes(), QStringLiteral("9999 5678 5678"));

  // Only the wrong row is retyped; the other two still hold 5678 from the refused attempt, which
  // completes the input.
  pinCard->row(ProfilePinCard::Current)->clear();
  type(ProfilePinCard::Current, "1234");
  pinCard->changeButton()->click();
  ASSERT_TRUE(test::spinUntil([&] { return !pinCard->changeButton()->isLoading(); }));
  EXPECT_EQ(snack(pinCard.get()), QStringLiteral("Success|PIN updated."));
  EXPECT_EQ(boxes(), QStringLiteral("  "));
  // One request for the refused change and one for the accepted one; the removal clicked in
  // between added none.
  EXPECT_EQ(requestsTo("/pin"), std::size_t{2});
}

TEST_F(ProfilePinCardTest, RemovalAsksFirstAndCancelSendsNothing) {
  type(ProfilePinCard::Current, "1234");
  pinCard->removeButton()->click();
  ASSERT_NE(dialog(), nullptr);
  dialog()->cancelButton()->click();
  // Runs the event loop until the cancelled dialog is gone, so that the next lookup can only find
  // the one opened by the second click.
  test::spinUntil([&] { return dialog() == nullptr; });
  EXPECT_EQ(requestsTo("/pin"), std::size_t{0});
  EXPECT_EQ(boxes(), QStringLiteral("1234  "));

  pinCard->removeButton()->click();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->deleteButton()->text(), QStringLiteral("Remove PIN"));
  dialog()->deleteButton()->click();
  ASSERT_TRUE(test::spinUntil([&] { return snack(pinCard.get()).startsWith(QStringLiteral("Success")); }));
  EXPECT_EQ(snack(pinCard.get()), QStringLiteral("Success|PIN removed."));
  EXPECT_EQ(boxes(), QStringLiteral("  "));
  std::lock_guard lock(server.modelMutex());
  for (const auto& p : server.model().profiles)
    if (p.id == "p-1") {
      EXPECT_FALSE(p.pin.has_value());
    }
}

// The note says what the server holds after each success: no PIN once it
// is removed, and the day of a change.
TEST_F(ProfilePinCardTest, TheNoteFollowsARemovalAndAChange) {
  // Fixes "now" so that the day of the change is known beforehand: noon UTC on March 9 gives "Mar
  // 9, 2026" in the note.
  AppEnv::install(
      std::make_shared<Clock>(Clock{[] { return QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC); }}));
  const auto note = [&] { return pinCard->findChild<QLabel*>(QStringLiteral("pin-note"))->text(); };
  type(ProfilePinCard::Current, "1234");
  pinCard->removeButton()->click();
  ASSERT_NE(dialog(), nullptr);
  dialog()->deleteButton()->click();
  ASSERT_TRUE(
      test::spinUntil([&] { return snack(pinCard.get()) == QStringLiteral("Success|PIN removed."); }));
  EXPECT_EQ(note(), QStringLiteral("This profile has no PIN."));

  // Without a PIN the server takes any current one.
  type(ProfilePinCard::Current, "0000");
  type(ProfilePinCard::Next, "2468");
  type(ProfilePinCard::Confirm, "2468");
  pinCard->changeButton()->click();
  // Waits for the exact text, because "PIN removed." may still be showing, and a wait for any
  // success could end before the change is answered.
  ASSERT_TRUE(
      test::spinUntil([&] { return snack(pinCard.get()) == QStringLiteral("Success|PIN updated."); }));
  EXPECT_EQ(note(), QStringLiteral("A PIN protects this profile. PIN last changed Mar 9, 2026."));
  // The clock was installed through a static call and would stay for later tests unless it is
  // taken out here.
  AppEnv::reset<Clock>();
}

// The question opens over a white page: a rounded card with a frame.
TEST_F(ProfilePinCardTest, TheRemovalQuestionIsAFramedCard) {
  type(ProfilePinCard::Current, "1234");
  pinCard->removeButton()->click();
  ASSERT_NE(dialog(), nullptr);
  ASSERT_TRUE(test::waitExposed(dialog()));
  EXPECT_EQ(test::frameProblem(dialog()), QString());
  test::savePicture(dialog()->grab(), QStringLiteral("remove_pin_dialog"));
  dialog()->cancelButton()->click();
}

// A refused removal says why as the server does; a reply without words keeps
// the model's.
TEST_F(ProfilePinCardTest, ARefusedRemovalShowsTheServersMessage) {
  struct Case {
    const char* name;
    std::optional<dev::Reply> reply;  // nothing: the demo's answer to a wrong PIN
    const char* snack;
  } cases[] = {
      {"a wrong current PIN", std::nullopt, "Form validation error!|The current PIN is incorrect."},
      {"a failure without words", dev::Reply::json(500, "{}"),
       "An error has occurred.|Something went wrong, please try again later."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearScripts();
    if (c.reply) server.script("DELETE", "/api/profiles/p-1/pin", *c.reply);
    pinCard->row(ProfilePinCard::Current)->clear();
    type(ProfilePinCard::Current, "9999");
    pinCard->removeButton()->click();
    ASSERT_NE(dialog(), nullptr);
    dialog()->deleteButton()->click();
    // An idle button alone could also mean that nothing has started yet, so a message must be
    // showing too.
    ASSERT_TRUE(test::spinUntil(
        [&] { return !snack(pinCard.get()).isEmpty() && !pinCard->removeButton()->isLoading(); }));
    EXPECT_EQ(snack(pinCard.get()), QString::fromUtf8(c.snack));
    EXPECT_EQ(boxes(), QStringLiteral("9999  "));
    // The next case waits for a snack bar with text; this one left in place could end that wait
    // too early.
    SnackBar::hideCurrent(pinCard.get());
    ASSERT_TRUE(test::spinUntil([&] { return dialog() == nullptr; }));
  }
}

}  // namespace
}  // namespace ovk::student
