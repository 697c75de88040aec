/*
 * Checks the rules for editing a four-digit PIN first as plain functions, then in the row of
 * boxes, and last in the dialogs that create and verify a PIN against a server. The dialog tests
 * type into the boxes by key events, wait for outcome() to report either a closed dialog or its
 * error text, and then look at the boxes and the recorded requests. A dialog sends by itself when
 * the last digit makes its input complete, so most tests never press the button. The last test
 * separates a refused PIN from a session that has ended.
 */
#include "core/services/app_storage_service.h"
#include "core/services/offline/offline_auth_cache.h"
#include "core/session/session_end.h"
#include "core/student/flows/pin_rules.h"
#include "support/student_fixture.h"
#include "ui/student/screens/landing/components/pin_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

// Reads exactly four characters, with '_' for an empty box: "12__" gives "1", "2" and two empty
// texts.
PinTexts texts(const char* four) {
  PinTexts t;
  for (int i = 0; i < 4; ++i)
    if (four[i] != '_') t[i] = QChar::fromLatin1(four[i]);
  return t;
}

// Puts an edit into one line so that a table row can hold the full expectation: a 5 typed into the
// first box reads "5___ focus 1". "nothing" means that no edit came back, which differs from an
// edit that leaves all boxes empty ("____").
QString describe(const std::optional<PinEdit>& edit) {
  if (!edit) return QStringLiteral("nothing");
  QString out;
  for (const QString& t : edit->texts) out += t.isEmpty() ? QStringLiteral("_") : t;
  if (edit->focus) out += QStringLiteral(" focus %1").arg(*edit->focus);
  if (edit->clearFocus) out += QStringLiteral(" unfocus");
  if (edit->complete) out += QStringLiteral(" complete");
  return out;
}

class PinDialog : public test::StudentTest {
 protected:
  // Sends each key straight to its box by index, so the digits land there even when the focus does
  // not move on. The pin must have four characters.
  static void enterDigits(PinBoxes* row, const char* pin) {
    for (int i = 0; i < 4; ++i) QTest::keyClick(row->box(i), pin[i]);
  }
  // Reads text() and not displayText(), so the digits can be compared also where the box shows
  // dots.
  static QString boxes(PinBoxes* row) {
    QString out;
    for (int i = 0; i < 4; ++i)
      out += row->box(i)->text().isEmpty() ? QStringLiteral("_") : row->box(i)->text();
    return out;
  }
  // Waits for the dialog to close or to show an error; its result or error.
  static QString outcome(PinDialogShell& dialog, QSignalSpy& finished) {
    // An error counts only when the dialog is no longer busy, so a message is not read while a
    // request is still running. isVisibleTo() works even if the window itself is not on screen.
    test::spinUntil(
        [&] { return !finished.isEmpty() || (!dialog.busy() && dialog.errorLabel()->isVisibleTo(&dialog)); });
    // 1 is QDialog::Accepted; 2 is a further result, given when the server answers that there is
    // no PIN.
    if (!finished.isEmpty()) return QStringLiteral("closed %1").arg(finished.first().first().toInt());
    return dialog.errorLabel()->text();
  }
  // Matches by the word in the path, so both /pin and /verify-pin are counted. Each comparison
  // adds 0 or 1.
  std::size_t pinRequests() const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path.find("pin") != std::string::npos;
    return n;
  }
};

TEST_F(PinDialog, BoxRulesForTypingPastingAndBackspace) {
  // Each row gives the boxes before, the box edited and its new text. With "987654" in box 2 the 9
  // stays there, the 8 goes to box 3 and the rest is dropped; the row is not complete, as boxes 0
  // and 1 are empty. One digit typed into the last box completes regardless of the others.
  struct Case {
    const char* name;
    const char* before;
    int index;
    const char* typed;  // nullptr: Backspace
    const char* result;
  } cases[] = {
      {"a digit moves on", "____", 0, "5", "5___ focus 1"},
      {"the fourth digit completes", "123_", 3, "4", "1234 unfocus complete"},
      {"the last box completes even when others are empty", "____", 3, "4", "___4 unfocus complete"},
      {"a letter changes nothing", "____", 1, "a", "nothing"},
      {"a digit beside another spreads in order", "1___", 0, "71", "71__ focus 2"},
      {"in the last box the second digit is dropped", "1239", 3, "98", "1239 focus 3 complete"},
      {"four digits with a letter fill the row", "____", 0, "12a34", "1234 focus 3 complete"},
      {"six digits into box 2 fill 2 and 3", "____", 2, "987654", "__98 focus 3"},
      {"a paste without digits empties the box", "_5__", 1, "ab", "____"},
      {"deleting the digit", "12__", 1, "", "1___"},
      {"Backspace in an empty box clears the previous one", "12__", 2, nullptr, "1___ focus 1"},
      {"Backspace in an empty first box is left alone", "____", 0, nullptr, "nothing"},
      {"Backspace in a box with a digit is left alone", "123_", 2, nullptr, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PinTexts before = texts(c.before);
    // A null typed is the Backspace key, while "" is a box whose digit was deleted; they go to
    // different functions.
    const auto edit =
        c.typed ? pinBoxEdited(before, c.index, QString::fromUtf8(c.typed)) : pinBackspace(before, c.index);
    EXPECT_EQ(describe(edit), QString::fromUtf8(c.result));
  }
}

TEST_F(PinDialog, BackspaceAndDotsInTheBoxes) {
  PinBoxes row(true);
  row.show();
  QTest::keyClick(row.box(0), '4');
  QTest::keyClick(row.box(1), '2');
  EXPECT_EQ(row.box(0)->displayText(), QStringLiteral("•"));
  // Box 2 is empty, so the key reaches back and clears the 2 in box 1.
  QTest::keyClick(row.box(2), Qt::Key_Backspace);
  EXPECT_EQ(boxes(&row), QStringLiteral("4___"));
  QTest::keyClick(row.box(1), 'x');
  EXPECT_EQ(boxes(&row), QStringLiteral("4___"));
}

TEST_F(PinDialog, CreatesAPinOnceBothRowsAgree) {
  signIn();
  CreatePinDialog dialog(QStringLiteral("p-2"), QStringLiteral("Baraka"), std::make_shared<ProfileService>());
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.open();
  EXPECT_EQ(dialog.findChildren<QLabel*>().first()->text(), QStringLiteral("Create a PIN"));
  enterDigits(dialog.pinRow(), "1357");
  // One full row is not enough: the button waits for the second.
  EXPECT_FALSE(dialog.primaryButton()->isEnabled());
  enterDigits(dialog.confirmRow(), "1358");
  EXPECT_EQ(outcome(dialog, finished), QStringLiteral("PINs don't match — re-enter to confirm."));
  // The two rows are compared in the dialog itself, so a mismatch never reaches the server.
  EXPECT_EQ(pinRequests(), 0u);
  EXPECT_EQ(boxes(dialog.confirmRow()), QStringLiteral("1358"));  // the digits stay
  QTest::keyClick(dialog.confirmRow()->box(3), Qt::Key_Backspace);
  EXPECT_FALSE(dialog.errorLabel()->isVisibleTo(&dialog));  // editing clears it
  // Makes sure the box is empty, so that the 7 is the one digit in it and not a second one beside
  // the old.
  dialog.confirmRow()->box(3)->clear();
  QTest::keyClick(dialog.confirmRow()->box(3), '7');
  // The button was not pressed; typing the last digit of a matching row was enough to send the
  // PIN.
  EXPECT_EQ(outcome(dialog, finished), QStringLiteral("closed 1"));
  const auto sent = server.requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().path, "/api/profiles/p-2/pin");
  EXPECT_EQ(sent.back().body, R"({"pin":"1357"})");
  EXPECT_EQ(boxes(dialog.pinRow()), QStringLiteral("____"));  // cleared on close
}

// A full first row moves the focus on to the "Re-enter PIN" row, to its
// first empty box.
TEST_F(PinDialog, AFullFirstRowMovesOnToTheSecond) {
  signIn();
  // The second row is filled before the first. With "13" its boxes 0 and 1 are taken, so the focus
  // should land in box 2.
  struct Case {
    const char* name;
    const char* confirm;  // typed into the second row first
    int focused;
  } cases[] = {{"an empty second row", "", 0}, {"a second row with two digits", "13", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CreatePinDialog dialog(QStringLiteral("p-2"), QStringLiteral("Baraka"),
                           std::make_shared<ProfileService>());
    dialog.open();
    // hasFocus() is true only in the active window, so the dialog has to be on screen and
    // activated before the focus can be checked.
    ASSERT_TRUE(test::waitExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    for (int i = 0; c.confirm[i] != '\0'; ++i) QTest::keyClick(dialog.confirmRow()->box(i), c.confirm[i]);
    enterDigits(dialog.pinRow(), "1357");
    EXPECT_TRUE(dialog.confirmRow()->box(c.focused)->hasFocus());
    EXPECT_EQ(pinRequests(), 0u);
  }
}

// The message line is kept while empty: the dialog and its buttons stay
// where they are when a message comes or goes.
TEST_F(PinDialog, AMessageMovesNothing) {
  signIn();
  CreatePinDialog dialog(QStringLiteral("p-2"), QStringLiteral("Baraka"), std::make_shared<ProfileService>());
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.open();
  ASSERT_TRUE(test::waitExposed(&dialog));
  // Runs pending events before measuring, or a layout change still in the queue would go
  // unnoticed.
  const auto places = [&] {
    QApplication::processEvents();
    return QList<QRect>{dialog.geometry(), dialog.primaryButton()->geometry(),
                        dialog.confirmRow()->geometry()};
  };
  // Taken once the dialog is exposed, because showing it can still place and size it.
  const QList<QRect> before = places();
  enterDigits(dialog.pinRow(), "1357");
  enterDigits(dialog.confirmRow(), "1358");
  EXPECT_EQ(outcome(dialog, finished), QStringLiteral("PINs don't match — re-enter to confirm."));
  EXPECT_EQ(places(), before) << "with the message";
  QTest::keyClick(dialog.confirmRow()->box(3), Qt::Key_Backspace);
  ASSERT_FALSE(dialog.errorLabel()->isVisibleTo(&dialog));
  EXPECT_EQ(places(), before) << "after it went";
}

TEST_F(PinDialog, ACreationRefusedKeepsTheDigitsAndShowsTheMessage) {
  signIn();
  server.script(
      "POST", "/api/profiles/p-2/pin",
      dev::Reply::json(422, R"({"message":"The PIN must be 4 digits.","errors":{"pin":["4 digits"]}})"));
  CreatePinDialog dialog(QStringLiteral("p-2"), QStringLiteral("Baraka"), std::make_shared<ProfileService>());
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.open();
  enterDigits(dialog.pinRow(), "1111");
  enterDigits(dialog.confirmRow(), "1111");
  // A closed dialog gives a text here too, so the next line checks separately that it stayed open.
  EXPECT_FALSE(outcome(dialog, finished).isEmpty());
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_EQ(boxes(dialog.pinRow()), QStringLiteral("1111"));
  // The button comes back so that the same digits can be sent again.
  EXPECT_TRUE(dialog.primaryButton()->isEnabled());
}

TEST_F(PinDialog, VerifiesAndExplainsARefusal) {
  signIn();
  // A number of attempts appears in the message only when the server sends it as a number; as text
  // ("3") or missing, the general message is shown. Status 409 is no error to the user: the dialog
  // closes with its own result.
  struct Case {
    const char* name;
    std::optional<dev::Reply> reply;  // nothing: the demo's answer
    const char* pin;
    // Null accepts any message, as long as there is one and the dialog stays open.
    const char* outcome;
  } cases[] = {
      {"the right PIN", std::nullopt, "1234", "closed 1"},
      {"a wrong PIN with attempts", std::nullopt, "0000", "Wrong PIN — 4 attempts remaining."},
      {"attempts as text", dev::Reply::json(401, R"({"attempts_remaining":"3"})"), "0000",
       "Wrong PIN, try again."},
      {"no attempts", dev::Reply::json(401, R"({"message":"Incorrect PIN."})"), "0000",
       "Wrong PIN, try again."},
      {"no PIN on the server", dev::Reply::json(409, R"({"message":"No PIN"})"), "0000", "closed 2"},
      {"too many attempts", dev::Reply::json(429, R"({"retry_after":60})"), "0000",
       "Too many attempts. Try again in a few minutes."},
      {"a dropped connection", dev::Reply{.fault = dev::Reply::Fault::DropConnection}, "0000", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearScripts();
    if (c.reply) server.script("POST", "/api/profiles/p-1/verify-pin", *c.reply);
    server.clearRequests();
    EnterPinDialog dialog(QStringLiteral("p-1"), QStringLiteral("Amani"), std::make_shared<ProfileService>());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    enterDigits(dialog.pinRow(), c.pin);
    // The fourth digit already submitted: the button does not submit again.
    press(dialog.primaryButton());
    const QString result = outcome(dialog, finished);
    if (!c.outcome) {
      // The transport failure's own message; the network layer may have
      // tried the dropped request again.
      EXPECT_FALSE(result.isEmpty());
      EXPECT_FALSE(result.startsWith(QLatin1String("closed")));
    } else {
      EXPECT_EQ(result, QString::fromUtf8(c.outcome));
      // Exactly one request also shows that the press on the button after the fourth digit added
      // none.
      EXPECT_EQ(pinRequests(), 1u);
    }
    // Looks at the first request, because a dropped one may be followed by others.
    EXPECT_EQ(server.requests().front().body, "{\"pin\":\"" + std::string(c.pin) + "\"}");
    EXPECT_EQ(boxes(dialog.pinRow()), QStringLiteral("____"));  // a refusal empties them, and so does closing
  }
}

// The right PIN of a session the server forgot is no wrong PIN: the session
// has ended and the app signs out, keeping nothing of it. A refused PIN of a
// live session stays a refused PIN.
TEST_F(PinDialog, AStaleSessionIsNoWrongPin) {
  // Both rows type the same PIN and differ in what the server knows: in one the token is revoked,
  // in the other it is valid and the 401 concerns the PIN alone.
  struct Case {
    const char* name;
    bool forgotten;
    const char* error;
    bool signedOut;
  } cases[] = {
      {"the server forgot the session", true, "Your session has ended. Please sign in again.", true},
      {"a live session without attempts", false, "Wrong PIN, try again.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string token = signInDemo();
    User user;
    user.id = 1;
    // onAppStart() is to find a stored user beside the token, so that the test begins with a
    // session that is really signed in.
    ASSERT_TRUE(test::await(AppStorageService().storeAuthUser(user)).value_or(false));
    ASSERT_TRUE(test::await(auth->onAppStart()));
    ASSERT_TRUE(auth->isLoggedIn());
    // Puts something into the offline cache, so that the check for no offline entries after the
    // sign-out has something to lose.
    test::await(OfflineAuthCache::instance()->storeCards({}));
    server.clearScripts();
    if (c.forgotten) {
      // The model is shared with the server's handlers. The lock ends with this block, before the
      // dialog sends anything that would need the model.
      std::lock_guard lock(server.modelMutex());
      server.model().revokeToken(token);
    } else {
      server.script("POST", "/api/profiles/p-1/verify-pin", dev::Reply::json(401, R"({"message":"No."})"));
    }
    server.clearRequests();
    // Set up before the dialog exists, so that no signal can be missed.
    QSignalSpy ended(auth, &AuthProvider::sessionEnded);
    EnterPinDialog dialog(QStringLiteral("p-1"), QStringLiteral("Amani"), std::make_shared<ProfileService>());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    enterDigits(dialog.pinRow(), "1234");
    EXPECT_EQ(outcome(dialog, finished), QString::fromUtf8(c.error));
    if (c.signedOut) {
      // The sign-out may finish after the message is shown, so the stored values are checked only
      // once the signal has come.
      ASSERT_TRUE(test::spinUntil([&] { return !ended.isEmpty(); }));
      EXPECT_FALSE(auth->isLoggedIn());
      EXPECT_FALSE(stored("access_token"));
      EXPECT_FALSE(stored("auth_user"));
      EXPECT_FALSE(hasOfflineEntries());
    } else {
      EXPECT_TRUE(auth->isLoggedIn());
      EXPECT_TRUE(stored("access_token"));
      EXPECT_TRUE(ended.isEmpty());
    }
  }
}

}  // namespace
}  // namespace ovk::student
