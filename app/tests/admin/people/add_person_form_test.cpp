/*
 * Fills in the add-person form with mouse and key events against a demo server, and checks field
 * messages, request bodies, layout, and what the user is told after a success, a refusal or a lost
 * reply. Every test signs in and starts the app first. The popup tests then call openForm(), which
 * leaves the page and dialog in `list` and `shown` for the later steps, while the last test opens
 * the full page instead. A scripted reply must be in place before the click that submits. Once its
 * count is used up, the demo model answers again.
 */
#include "ui/admin/people/add_person_form.h"

#include "core/platform/http/http_client.h"
#include "support/answers.h"
#include "support/layout_check.h"
#include "support/people_fixture.h"
#include "ui/admin/people/people_list.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/password_input.h"
#include "ui/shared/components/popup_form/popup_form.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

namespace ovk::admin {
namespace {

class AddPersonFormTest : public test::PeopleTest {
 protected:
  // Opens the side's popup form from its list.
  PersonForm* openForm(bool students) {
    list = open<PeopleList>(students ? QStringLiteral("/students") : QStringLiteral("/teachers"));
    // A function that returns a value cannot use ASSERT, so a failed step comes back as null and
    // each caller asserts on the result.
    if (!list) return nullptr;
    list->onAddChoice(QStringLiteral("single"));
    shown = dialog<PopupForm>(QStringLiteral("person-form-dialog"));
    return shown ? qobject_cast<PersonForm*>(shown->form()) : nullptr;
  }
  // As a user would: a tap into the field, then the new text.
  static void type(FormInput* f, const QString& text) {
    // The fields check themselves as the user edits, so the text goes in by key events rather than
    // setText(). An empty `text` sends no key at all and just leaves the field cleared.
    QTest::mouseClick(f->lineEdit(), Qt::LeftButton);
    f->lineEdit()->clear();
    QTest::keyClicks(f->lineEdit(), text);
  }
  // For the student form only: the teacher form has a phone and an email in place of the number.
  // The password has 10 characters, inside the accepted 8 to 20, so only `number` decides how a
  // submit ends.
  void fill(PersonForm* form, const QString& number) {
    type(form->field(QStringLiteral("First Name")), QStringLiteral("Zawadi"));
    type(form->field(QStringLiteral("Last Name")), QStringLiteral("Mwangi"));
    type(form->field(QStringLiteral("Student Number")), number);
    type(form->field(QStringLiteral("Password")), QStringLiteral("zawadi2026"));
    type(form->field(QStringLiteral("Confirm Password")), QStringLiteral("zawadi2026"));
  }

  PeopleList* list = nullptr;
  // Turns null by itself once the dialog is deleted, which is what the waits for a closed dialog
  // look at.
  QPointer<PopupForm> shown;
};

TEST_F(AddPersonFormTest, FieldChecks) {
  signInAdmin();
  start();
  PersonForm* form = openForm(true);
  ASSERT_TRUE(form);
  struct Case {
    const char* field;
    QString typed;
    std::optional<QString> message;
    QString kept;  // what the field holds afterwards
  } cases[] = {
      {"First Name", QString(), validators::kRequiredMessage, QString()},
      {"Last Name", QStringLiteral("   "), validators::kRequiredMessage, QStringLiteral("   ")},
      {"Password", QStringLiteral("1234567"), validators::kMinLengthMessage, QStringLiteral("1234567")},
      {"Password", QStringLiteral("123456789012345678901"), std::nullopt,
       QStringLiteral("12345678901234567890")},
      {"Confirm Password", QStringLiteral("1234567890"), validators::kMustMatchPassword,
       QStringLiteral("1234567890")},
      {"Confirm Password", QStringLiteral("12345678901234567890"), std::nullopt,
       QStringLiteral("12345678901234567890")},
  };
  // The order of the rows matters, because Confirm Password is compared with what the Password
  // rows left behind. The 21 digits typed there are cut to 20, so the 10-digit confirmation fails
  // and the 20-digit one matches.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    SCOPED_TRACE(c.typed.toStdString());
    FormInput* f = form->field(QLatin1String(c.field));
    ASSERT_TRUE(f);
    type(f, c.typed);
    // Called directly because the First Name row types nothing, so no edit can be relied on to
    // bring up its message.
    f->validate();
    EXPECT_EQ(f->text(), c.kept);
    EXPECT_EQ(f->errorText(), c.message);
  }
  server.clearRequests();
  // First Name is still empty and Last Name holds three spaces, so this submit has to be stopped
  // by the form itself.
  QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
  // Gives a request sent by mistake the time to reach the server. Without the wait, the empty log
  // below would prove nothing.
  ASSERT_TRUE(test::waitUntilQuiet());
  EXPECT_TRUE(bodiesTo("/api/students/quick-create").empty());  // the checks stop it
}

// A user fills the dialog field by field: no field moves while they type,
// so each click lands on the field it was aimed at.
TEST_F(AddPersonFormTest, TypingMovesNoField) {
  signInAdmin();
  start();
  for (const bool students : {true, false}) {
    SCOPED_TRACE(students ? "students" : "teachers");
    PersonForm* form = openForm(students);
    ASSERT_TRUE(form);
    ASSERT_TRUE(test::waitExposed(shown));
    QList<FormInput*> fields = form->findChildren<FormInput*>();
    // Handles pending events first, so a layout change still waiting in the queue counts. The
    // positions are global, so a dialog that moves as a whole is noticed as well as a field that
    // moves inside it.
    const auto places = [&] {
      QApplication::processEvents();
      QStringList out;
      for (FormInput* f : fields) {
        const QPoint at = f->lineEdit()->mapToGlobal(QPoint(0, 0));
        out << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
      }
      return out.join(u' ').toStdString();
    };
    const std::string before = places();
    for (FormInput* f : fields) {
      SCOPED_TRACE(f->label().toStdString());
      QTest::mouseClick(f->lineEdit(), Qt::LeftButton);
      QTest::keyClicks(f->lineEdit(), QStringLiteral("x"));
      EXPECT_EQ(places(), before);
      QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);  // empty again: its message shows
      EXPECT_TRUE(f->errorText().has_value());
      EXPECT_EQ(places(), before);
    }
    shown->reject();
    // Waits for the deletion, not just the hiding, so the next side starts with no dialog left
    // over.
    ASSERT_TRUE(test::spinUntil([&] { return shown.isNull(); }));
  }
}

TEST_F(AddPersonFormTest, ARefusalRoundTrip) {
  signInAdmin();
  start();
  PersonForm* form = openForm(true);
  ASSERT_TRUE(form);
  fill(form, QStringLiteral("S-1"));
  // Answers one submit only. The next one reaches the demo model, which gives its own refusal for
  // ADM-1005.
  server.script("POST", "/api/students/quick-create",
                dev::Reply::json(422, R"({"message":"The given data was invalid.","errors":{
                  "student_number":["The student number format is invalid."]}})"),
                1);
  QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
  FormInput* number = form->field(QStringLiteral("Student Number"));
  ASSERT_TRUE(test::spinUntil([&] { return number->errorText().has_value(); }));
  EXPECT_EQ(number->errorText(), QStringLiteral("The student number format is invalid."));
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(form->field(QStringLiteral("First Name"))->text(), QStringLiteral("Zawadi"));
  // A tap and a change take the server's message away.
  QTest::mouseClick(number->lineEdit(), Qt::LeftButton);
  QTest::keyClicks(number->lineEdit(), QStringLiteral("0"));
  EXPECT_EQ(number->errorText(), std::nullopt);

  // The demo server checks the number under "admission_number": the field
  // shows that message, and it shows there alone, with no snack bar beside it.
  type(number, QStringLiteral("ADM-1005"));
  // Clears away any earlier bar, so the null check after the refusal speaks for this submit alone.
  SnackBar::hideCurrent(list);
  QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return number->errorText().has_value(); }));
  EXPECT_EQ(number->errorText(), QStringLiteral("The admission number has already been taken."));
  EXPECT_EQ(SnackBar::of(list)->current(), nullptr);
  // A key no field reads still gets told, in the snack bar.
  server.script("POST", "/api/students/quick-create",
                dev::Reply::json(422, R"({"message":"The given data was invalid.","errors":{
                  "school_id":["The selected school id is invalid."]}})"),
                1);
  // Typing a new number also removes the "already been taken" message, so an error found on the
  // field below could only come from this reply.
  type(number, QStringLiteral("ADM-5001"));
  QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(list)->current() != nullptr; }));
  EXPECT_EQ(snackMessage(list), QStringLiteral("The selected school id is invalid."));
  EXPECT_EQ(number->errorText(), std::nullopt);

  // Other failures keep what was typed and show the failure snack bar.
  server.script("POST", "/api/students/quick-create",
                dev::Reply::json(503, R"({"message":"Down for maintenance"})"), 1);
  type(number, QStringLiteral("ADM-5001"));
  QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
  // Removes the bar about the school id. Otherwise the wait below would end at once on that old
  // bar and the title check would read the wrong one.
  SnackBar::hideCurrent(list);
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(list)->current() != nullptr; }));
  EXPECT_EQ(SnackBar::of(list)->current()->title(), QStringLiteral("An error has occurred."));
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(number->text(), QStringLiteral("ADM-5001"));

  // Then it goes through: the list reloads page 1 with its message.
  server.clearRequests();
  // Nothing is typed again: the form sends what it kept through the failure.
  QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return shown.isNull() || !shown->isVisible(); }));
  ASSERT_TRUE(test::spinUntil(
      [&] { return snackMessage(list) == QStringLiteral("New Student added successfully."); }));
}

// A create whose answer never came may have been applied, maybe only after
// the look-up that follows it: the list decides, and a second submit asks it
// again before sending, so no one is added twice.
TEST_F(AddPersonFormTest, ACreateWithoutAnAnswerIsLookedUpBeforeItIsSentAgain) {
  // The destructor puts the usual limit back even when an ASSERT leaves the test early, so the
  // short one cannot reach later tests.
  struct UsualTimeLimit {
    ~UsualTimeLimit() { http::SendLimits::defaultTimeLimit = http::kDefaultTimeLimit; }
  } usualLimit;
  signInAdmin();
  start();
  // When the demo model carries out the first create: inside the scripted reply, by hand between
  // the two submits, or not at all.
  enum class Applied { AtOnce, AfterTheLookUp, Never };
  const struct {
    const char* what;
    Applied applied;
    const char* number;
    bool unknown;  // the first submit tells an unknown outcome
    // Creates sent over both submits. In the last case the first is lost without effect, the
    // look-up finds no one and the second goes out, which makes 2.
    std::size_t posts;
  } cases[] = {
      {"applied, then the answer stalls: created", Applied::AtOnce, "ADM-8801", false, 1},
      {"applied after the look-up: found by the second submit", Applied::AfterTheLookUp, "ADM-8802", true, 1},
      {"never applied: the second submit sends it", Applied::Never, "ADM-8803", true, 2},
  };
  const std::string path = "/api/students/quick-create";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Guarded: a create the look-up finds closes the form, and may do so
    // before the wait below sees it idle.
    QPointer<PersonForm> form = openForm(true);
    ASSERT_TRUE(form);
    fill(form, QString::fromLatin1(c.number));
    // Keeps the request the handler received, so the test can apply that same create later.
    // Shared, because the handler holds its own copy of the pointer.
    auto sent = std::make_shared<dev::RecordedRequest>();
    server.script(
        "POST", path,
        [this, c, sent](const dev::RecordedRequest& r) {
          *sent = r;
          // modelReply() adds the student before the reply is stalled, so the person exists
          // although the client never gets the answer. The other cases build a bare 201 and leave
          // the model untouched.
          dev::Reply reply =
              c.applied == Applied::AtOnce ? server.modelReply(r) : dev::Reply::json(201, "{}");
          reply.fault = dev::Reply::Fault::StallBody;
          reply.faultAfter = 0;
          return reply;
        },
        1);
    server.clearRequests();
    SnackBar::hideCurrent(list);
    // A short time limit for the create only; the look-ups keep the usual one.
    http::SendLimits::defaultTimeLimit = std::chrono::milliseconds(1000);
    QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
    // A held reply shows that the create is already out under the short limit. Only then may the
    // usual limit return, in time for the look-up that follows the timeout.
    ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() == 1; }));
    http::SendLimits::defaultTimeLimit = http::kDefaultTimeLimit;
    ASSERT_TRUE(test::spinUntil([&] { return !form || !form->loading(); }));
    // Lets the stalled reply go, so the next round again waits for exactly one.
    server.releaseStalls();
    if (c.unknown) {
      ASSERT_TRUE(shown && shown->isVisible());
      ASSERT_TRUE(SnackBar::of(list)->current());
      EXPECT_EQ(SnackBar::of(list)->current()->title(), QStringLiteral("Request timed out."));
      EXPECT_EQ(snackMessage(list), PeopleSide::forStudents().addUnknown);
      // Called for its effect on the model, so the reply is dropped. The first look-up has already
      // missed this student, and only the one made by the second submit can find them.
      if (c.applied == Applied::AfterTheLookUp) (void)server.modelReply(*sent);
      QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(test::spinUntil([&] { return shown.isNull() || !shown->isVisible(); }));
    ASSERT_TRUE(test::spinUntil(
        [&] { return snackMessage(list) == QStringLiteral("New Student added successfully."); }));
    EXPECT_EQ(bodiesTo(path).size(), c.posts);
    // The model is shared with the server, so it is read under its mutex. The lock ends with the
    // round, before the next form opens.
    std::lock_guard lock(server.modelMutex());
    int withNumber = 0;
    for (const auto& st : server.model().schoolStudents) withNumber += st.admissionNumber == c.number;
    EXPECT_EQ(withNumber, 1);
  }
}

TEST_F(AddPersonFormTest, BodiesWithAndWithoutASchool) {
  signInAdmin();
  start();
  for (bool students : {true, false}) {
    SCOPED_TRACE(students);
    PersonForm* form = openForm(students);
    ASSERT_TRUE(form);
    // Listed in the order of fields(), since the loop below fills them by index.
    const std::vector<const char*> typed =
        students ? std::vector<const char*>{"A\"b", "C", "S-1", "password1", "password1"}
                 : std::vector<const char*>{"A\"b", "C", "0712345678", "c@x.test", "password1", "password1"};
    for (std::size_t i = 0; i < typed.size(); ++i)
      type(form->fields()[static_cast<int>(i)], QString::fromUtf8(typed[i]));
    // The typed A"b must come out with its quote escaped. The confirmation is never sent, and the
    // student's number goes out under two keys. The %s is a plain marker, replaced by hand below.
    const std::string expected =
        students
            ? R"({"first_name":"A\"b","last_name":"C","admission_number":"S-1","student_number":"S-1","school_id":"%s","password":"password1"})"
            : R"({"first_name":"A\"b","last_name":"C","phone":"0712345678","email":"c@x.test","school_id":"%s","password":"password1"})";
    for (const char* school : {"1", ""}) {
      std::string body = expected;
      body.replace(body.find("%s"), 2, school);
      // Asks the form for its body without submitting, which also covers a user with no school.
      // The submit below can only show the signed-in user's.
      EXPECT_EQ(form->toJsonData(QString::fromLatin1(school)).toStdString(), body);
    }
    // The signed-in user's school goes into what is sent.
    server.clearRequests();
    QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
    const std::string path = students ? "/api/students/quick-create" : "/api/create-teacher";
    ASSERT_TRUE(test::spinUntil([&] { return !bodiesTo(path).empty(); }));
    EXPECT_NE(bodiesTo(path)[0].find(R"("school_id":"1")"), std::string::npos);
    test::spinUntil([&] { return shown.isNull(); });
  }
}

// Each field's label, standing in the empty field, shows whole; a field
// left alone in its row takes the row.
TEST_F(AddPersonFormTest, EveryLabelShowsWhole) {
  signInAdmin();
  start();
  app->resize(900, 700);
  for (bool students : {true, false}) {
    SCOPED_TRACE(students ? "students" : "teachers");
    PersonForm* form = openForm(students);
    ASSERT_TRUE(form);
    test::settlePosted();
    const auto problems = test::checkLayout(shown);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(test::describe(problems));
    const QList<FormInput*> fields = form->fields();
    for (FormInput* f : fields) {
      SCOPED_TRACE(f->label().toStdString());
      // The widest a field can be when two share a row: in a form 412 wide, (412 - 12) / 2 = 200.
      const int half = (form->width() - 12) / 2;
      const bool paired = std::any_of(fields.begin(), fields.end(),
                                      [&](FormInput* other) { return other != f && other->y() == f->y(); });
      // Tests both directions at once: a field with a neighbour at the same height must fit in
      // half the form, and a field alone in its row must be wider than that.
      EXPECT_EQ(paired, f->width() <= half);
    }
    shown->reject();
    test::spinUntil([&] { return shown.isNull(); });
  }
}

TEST_F(AddPersonFormTest, TheFullPageSendsAsThePopupDoes) {
  signInAdmin();
  start();
  // No dialog is involved here, so `list` and `shown` stay null and the snack bar is looked up
  // from the page.
  auto* page = open<AddPersonPage>(QStringLiteral("/teachers/add/single"));
  ASSERT_TRUE(page);
  PersonForm* form = page->form();
  const char* typed[] = {"Ruth", "Kariuki", "0722334455", "ruth@x.test", "ruthteach26", "ruthteach26"};
  for (int i = 0; i < 6; ++i) type(form->fields()[i], QString::fromUtf8(typed[i]));
  server.clearRequests();
  QTest::mouseClick(page->findChild<ActionButton*>(QStringLiteral("add-person-submit")), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil(
      [&] { return snackMessage(page) == QStringLiteral("New Teacher added successfully."); }));
  // Comparing the whole list also proves that the click sent exactly one request.
  EXPECT_EQ(
      bodiesTo("/api/create-teacher"),
      (std::vector<std::string>{
          R"({"first_name":"Ruth","last_name":"Kariuki","phone":"0722334455","email":"ruth@x.test","school_id":"1","password":"ruthteach26"})"}));
  EXPECT_EQ(form->field(QStringLiteral("First Name"))->text(), QString());  // ready for the next one
}

}  // namespace
}  // namespace ovk::admin
