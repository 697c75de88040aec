/*
 * Checks how a form settles which error each field shows. LaravelErrors turns the JSON body of a
 * reply into messages by field key, the validators judge the typed text, and Form joins the two
 * and writes the result into the inputs. In the fixture the test and the form share one
 * LaravelErrors object by pointer, so replies are simulated by assigning to it and calling
 * validate() again. The last tests use the inputs without a form, for their length limits, buttons
 * and steady layout.
 */
#include "core/shared/form/laravel_errors.h"
#include "core/shared/form/validators.h"
#include "support/test_env.h"
#include "ui/shared/components/inputs/dropdown_input.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/form/ui/form.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using Json = nlohmann::ordered_json;

TEST(LaravelErrorsTest, WithoutMapAnswersNothing) {
  LaravelErrors errors;
  EXPECT_FALSE(errors.any());
  EXPECT_EQ(errors.get(QStringLiteral("email")), std::nullopt);
  // Clearing when there is no map must not create one, or any() would turn true here as it does
  // after a real reply.
  errors.clear(QStringLiteral("email"));
  EXPECT_FALSE(errors.any());
  // An "errors" member that is not an object counts as absent.
  EXPECT_FALSE(LaravelErrors::fromBody(Json::parse(R"({"errors": "bad"})")).any());
}

TEST(LaravelErrorsTest, FirstMessageUntilCleared) {
  auto errors =
      LaravelErrors::fromBody(Json::parse(R"({"message":"x","errors":{"email":["taken","invalid"]}})"));
  EXPECT_EQ(errors.get(QStringLiteral("email")), QStringLiteral("taken"));
  errors.clear(QStringLiteral("email"));
  EXPECT_EQ(errors.get(QStringLiteral("email")), std::nullopt);
  // any() stays true with no message left to show: a cleared key remains in the map without a
  // value. It tells that a reply brought errors, not that one is still pending.
  EXPECT_TRUE(errors.any());
  // Clearing a key that was never there adds it with no value.
  errors.clear(QStringLiteral("phone"));
  EXPECT_EQ(errors.keys(), (QStringList{QStringLiteral("email"), QStringLiteral("phone")}));
}

// A lookup with prefix "2" tries "2.password" first and falls back to "password" only when the
// prefixed key is absent. A prefixed key with an empty list still counts as present, so the third
// case gives nothing instead of "plain".
TEST(LaravelErrorsTest, PrefixedRowKeyWinsOverPlainKey) {
  struct Case {
    const char* json;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {R"({"2.password":["row"],"password":["plain"]})", QStringLiteral("row")},
      {R"({"password":["plain"]})", QStringLiteral("plain")},
      {R"({"2.password":[],"password":["plain"]})", std::nullopt},  // a value with no messages
      {R"({"1.password":["other row"]})", std::nullopt},
  };
  for (const auto& c : cases) {
    LaravelErrors errors(Json::parse(c.json));
    EXPECT_EQ(errors.get(QStringLiteral("password"), QStringLiteral("2")), c.expected) << c.json;
  }
  LaravelErrors errors(Json::parse(R"({"2.password":["row"],"password":["plain"]})"));
  errors.clear(QStringLiteral("password"), QStringLiteral("2"));
  // The cleared row key still hides the plain one. If clearing removed the key, the lookup would
  // fall back and answer "plain".
  EXPECT_EQ(errors.get(QStringLiteral("password"), QStringLiteral("2")), std::nullopt);
}

TEST(ValidatorsTest, StandardChecksInOrder) {
  // The order of the list decides the message: an empty text is also shorter than 8, yet it must
  // report the required message. Three spaces count as empty, and the minimum is inclusive, so 7
  // characters fail and 8 pass.
  const Validator password = validators::all({validators::required(), validators::minLength(8)});
  struct Case {
    QString value;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {QString(), validators::kRequiredMessage},
      {QStringLiteral("   "), validators::kRequiredMessage},
      {QStringLiteral("1234567"), validators::kMinLengthMessage},
      {QStringLiteral("12345678"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(password(c.value), c.expected) << c.value.toStdString();
  EXPECT_EQ(validators::required(QStringLiteral("School code is required."))(QString()),
            QStringLiteral("School code is required."));
  // The validators take a callable for the other value, not the value itself, so a form can
  // compare with what another field holds at the time of the check. The lambdas capture by
  // reference, so this string has to outlive them.
  const QString other = QStringLiteral("abc");
  EXPECT_EQ(validators::equalTo([&] { return other; }, QStringLiteral("differs"))(QStringLiteral("abd")),
            QStringLiteral("differs"));
  EXPECT_EQ(validators::differentFrom([&] { return other; }, QStringLiteral("same"))(QStringLiteral("abc")),
            QStringLiteral("same"));
}

// Builds a small form of two required fields for each test. The inputs are children of root, which
// deletes them, so the raw pointers are only for access and are valid as long as root is.
class FormKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theme::loadAppFonts();
    root.setLayout(new QVBoxLayout);
    email = new FormInput({QStringLiteral("Email"), {}, false, 5, 100}, &root);
    school = new FormInput({QStringLiteral("School"), {}, false, 5, 100}, &root);
    root.layout()->addWidget(email);
    root.layout()->addWidget(school);
    form = new Form(&root, &errors);
    // The last argument is the key under which the field's server message is looked up. It also
    // marks that key as claimed, which unclaimedServerMessage relies on.
    form->add(email, {validators::required()}, QStringLiteral("email"));
    form->add(school, {validators::required()}, QStringLiteral("school_name"));
    root.show();
  }

  QWidget root;
  LaravelErrors errors;
  FormInput* email = nullptr;
  FormInput* school = nullptr;
  Form* form = nullptr;
};

TEST_F(FormKitTest, ServerMessageAfterOwnChecksAndClearedOnTap) {
  email->setText(QStringLiteral("a@b.c"));
  school->setText(QStringLiteral("Hill"));
  // Passing here first shows that both fields satisfy their own checks, so the failure after the
  // next assignment can come only from the server message.
  EXPECT_TRUE(form->validate());
  errors =
      LaravelErrors::fromBody(Json::parse(R"({"errors":{"email":["The email has already been taken."]}})"));
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(email->errorText(), QStringLiteral("The email has already been taken."));
  EXPECT_EQ(school->errorText(), std::nullopt);

  // The click has to drop the message from the shared errors as well as from the field. Were it
  // only hidden in the field, the validate() below would find it again and fail with the same
  // text.
  QTest::mouseClick(email->lineEdit(), Qt::LeftButton);
  EXPECT_EQ(email->errorText(), std::nullopt);
  EXPECT_TRUE(form->validate());
}

TEST_F(FormKitTest, OwnCheckComesBeforeServerMessage) {
  errors = LaravelErrors::fromBody(Json::parse(R"({"errors":{"email":["taken"]}})"));
  // School is filled so that email alone can fail. Email is empty and has a server message too,
  // and its own check wins.
  school->setText(QStringLiteral("Hill"));
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(email->errorText(), validators::kRequiredMessage);
}

TEST_F(FormKitTest, ValidatesOnInteraction) {
  // validate() is not called in this test: each user edit has to run the field's checks by itself.
  QTest::keyClicks(email->lineEdit(), QStringLiteral("a"));
  EXPECT_EQ(email->errorText(), std::nullopt);
  QTest::keyClick(email->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(email->errorText(), validators::kRequiredMessage);
  // The clear mark is a user change too.
  QTest::keyClicks(email->lineEdit(), QStringLiteral("x"));
  QTest::mouseClick(email->clearButton(), Qt::LeftButton);
  EXPECT_EQ(email->text(), QString());
  EXPECT_EQ(email->errorText(), validators::kRequiredMessage);
}

TEST_F(FormKitTest, HiddenFieldsAreNotValidated) {
  email->setText(QStringLiteral("a@b.c"));
  // School is still empty and required, so validate() can pass only by skipping it.
  school->hide();
  EXPECT_TRUE(form->validate());
  // The form's root itself may be hidden (an inactive step): fields still count.
  school->show();
  // Hiding root makes isVisible() false for both inputs, so that test alone would skip them all
  // and let an empty school pass. What counts is whether the field itself was hidden inside the
  // form.
  root.hide();
  EXPECT_FALSE(form->validate());
}

TEST_F(FormKitTest, UnclaimedServerMessageIsFound) {
  errors = LaravelErrors::fromBody(
      Json::parse(R"({"errors":{"email":["taken"],"phone_number":["The phone number is invalid."]}})"));
  // The email message comes first in the reply but is passed over, since the form has a field for
  // it. What remains is a message that no field would show.
  EXPECT_EQ(unclaimedServerMessage(errors, {form}), QStringLiteral("The phone number is invalid."));
  errors = LaravelErrors::fromBody(Json::parse(R"({"errors":{"email":["taken"]}})"));
  EXPECT_EQ(unclaimedServerMessage(errors, {form}), std::nullopt);
}

TEST(InputsTest, LengthLimitsAndPasswordEye) {
  theme::loadAppFonts();
  FormInput input({QStringLiteral("Name"), {}, false, 5, 100});
  // insert() goes through the line edit's maximum length, so 150 characters are cut to the 100
  // given as the last option.
  input.lineEdit()->insert(QString(150, QLatin1Char('x')));
  EXPECT_EQ(input.text().size(), 100);

  PasswordInput password(QStringLiteral("Password"), true);
  QTest::keyClicks(password.lineEdit(), QString(21, QLatin1Char('p')));
  EXPECT_EQ(password.text().size(), 20);
  EXPECT_EQ(password.lineEdit()->echoMode(), QLineEdit::Password);
  QTest::mouseClick(password.eyeButton(), Qt::LeftButton);
  EXPECT_FALSE(password.obscure());
  EXPECT_EQ(password.lineEdit()->echoMode(), QLineEdit::Normal);
  QTest::mouseClick(password.clearButton(), Qt::LeftButton);
  EXPECT_EQ(password.text(), QString());
  // This click hides the text again, which shows that the clear button emptied the field without
  // touching the eye's state.
  QTest::mouseClick(password.eyeButton(), Qt::LeftButton);
  EXPECT_TRUE(password.obscure());
}

// Fields side by side and one under the other, as the forms lay them out: a
// message coming or going under one of them moves none of their boxes, so
// the rows stay in line and a click lands on the field it was aimed at.
TEST(InputsTest, AMessageMovesNoField) {
  theme::loadAppFonts();
  // The fields are made without a parent. Adding them to the layouts hands them to window, which
  // lives on the stack and deletes them.
  const auto field = [](const QString& label, const QString& icon) {
    FormInput::Options o;
    o.label = label;
    o.prefixIcon = icon;
    return new FormInput(o);
  };
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* names = new QHBoxLayout;
  auto* first = field(QStringLiteral("First Name"), QStringLiteral("person"));
  auto* last = field(QStringLiteral("Last Name"), QStringLiteral("person"));
  names->addWidget(first);
  names->addWidget(last);
  column->addLayout(names);
  auto* password = new PasswordInput(QStringLiteral("Password"), false);
  column->addWidget(password);
  DropDownInput::Options choice;
  choice.prefixIcon = QStringLiteral("pin_drop");
  choice.hint = QStringLiteral("Choose Country");
  auto* country = new DropDownInput(
      choice, {{{QStringLiteral("value"), 1}, {QStringLiteral("label"), QStringLiteral("Kenya")}}});
  column->addWidget(country);
  auto* below = field(QStringLiteral("Email Address"), QStringLiteral("email"));
  column->addWidget(below);
  // The stretch takes the spare height of the 500 pixel window, so that the fields are not spread
  // out to fill it.
  column->addStretch(1);
  window.resize(600, 500);
  window.show();
  // Positions are read only once the window is exposed, when its layout has been applied.
  ASSERT_TRUE(test::waitExposed(&window));

  // The inner edits and the combo box are measured, not the whole fields, because the box is what
  // the user aims at.
  const QList<QWidget*> boxes{first->lineEdit(), last->lineEdit(), password->lineEdit(), country->comboBox(),
                              below->lineEdit()};
  const auto places = [&] {
    // setErrorText may only post a layout request. Without forcing the layout and delivering
    // events, the old positions would be read and the comparison would pass without proving
    // anything.
    column->activate();
    QApplication::processEvents();
    QStringList out;
    for (QWidget* w : boxes) {
      const QPoint at = w->mapTo(&window, QPoint(0, 0));
      // A box at 10,20 that is 300 wide and 40 high reads "10,20 300x40", so a failed comparison
      // prints which box moved or changed size.
      out << QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
    }
    return out.join(QStringLiteral(" | ")).toStdString();
  };
  const std::string before = places();
  struct Case {
    const char* what;
    FormField* field;
    QString message;
  } cases[] = {
      {"one of two side by side", first, validators::kRequiredMessage},
      {"the other of two", last, validators::kRequiredMessage},
      {"a password field", password, validators::kMinLengthMessage},
      {"a drop-down", country, validators::kRequiredMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both directions are compared, since a message could push boxes when it comes or pull them
    // when it goes. Removing it also gives the next case a clean start.
    c.field->setErrorText(c.message);
    EXPECT_EQ(places(), before);
    c.field->setErrorText(std::nullopt);
    EXPECT_EQ(places(), before);
  }
  first->setErrorText(validators::kRequiredMessage);
  EXPECT_EQ(places(), before) << "only one of the row shows a message";
}

}  // namespace
}  // namespace ovk
