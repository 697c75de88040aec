/*
 * Builds the input form for one new student or teacher, sends it, and hosts it in a popup or on a
 * page. The constructor creates the fields and then lays them out, since the layout reads the
 * finished field list. A submit runs the checks, locks the fields and hands the body to a
 * coroutine, which unlocks them when the outcome arrives. Hosts follow along through two signals:
 * loadingChanged drives their busy state, and on created the popup closes while the page clears
 * the fields for the next person.
 */
#include "ui/admin/people/add_person_form.h"

#include "core/admin/flows/person_create.h"
#include "core/models/user.h"
#include "core/providers/auth_provider.h"
#include "core/services/session_access.h"
#include "ui/admin/components/main_screen.h"
#include "ui/admin/people/people_messages.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/password_input.h"
#include "ui/shared/components/popup_form/popup_form.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/form/ui/form.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ovk::admin {

namespace {

// Also the width the pairing of fields is worked out for, even when the form is later made wider.
constexpr int kDialogFormWidth = 450;
constexpr int kPageFormWidth = 600;

}  // namespace

// A missing auth provider, no signed-in user and a user without a school all give the same empty
// string.
QString signedInSchoolId(const AdminContext& context) {
  const std::optional<User> user = context.auth ? context.auth->user() : std::nullopt;
  return user ? schoolIdOf(*user).value_or(QString()) : QString();
}

// The Form gets the address of _errors, so server messages stored there later reach its checks
// without being passed again.
PersonForm::PersonForm(PeopleSide side, AdminContext context, QWidget* parent)
    : QWidget(parent), _side(std::move(side)), _context(std::move(context)), _form(new Form(this, &_errors)) {
  setObjectName(QStringLiteral("person-form"));
  setFixedWidth(kDialogFormWidth);
  addFields();
  layFields();
}

// The side's fields in order, each checked by the form.
void PersonForm::addFields() {
  using namespace validators;
  const auto text = [this](const QString& label, const QString& icon, int maxLength,
                           Qt::InputMethodHints hints, const QString& key, std::vector<Validator> checks) {
    FormInput::Options o;
    o.label = label;
    o.prefixIcon = icon;
    o.maxLength = maxLength;
    o.inputHints = hints;
    // Created without a parent; adding it to the grid in layFields() gives it to this widget.
    auto* f = new FormInput(o);
    // toJsonData() reads this property to name the value in the request body.
    f->setProperty("key", key);
    addPersonField(*_form, _errors, f, key, std::move(checks));
    _fields << f;
    return f;
  };
  text(QStringLiteral("First Name"), QStringLiteral("person"), 100, Qt::ImhNone, QStringLiteral("first_name"),
       {required()});
  text(QStringLiteral("Last Name"), QStringLiteral("person"), 100, Qt::ImhNone, QStringLiteral("last_name"),
       {required()});
  if (_side.students) {
    text(QStringLiteral("Student Number"), QStringLiteral("code"), 100, Qt::ImhNone,
         QStringLiteral("student_number"), {required()});
  } else {
    text(QStringLiteral("Phone Number"), QStringLiteral("phone"), 10, Qt::ImhDialableCharactersOnly,
         QStringLiteral("phone"), {required()});
    text(QStringLiteral("Email Address"), QStringLiteral("email"), 100, Qt::ImhEmailCharactersOnly,
         QStringLiteral("email"), {required()});
  }
  auto* password = new PasswordInput(QStringLiteral("Password"), false);
  password->setProperty("key", QStringLiteral("password"));
  addPersonField(*_form, _errors, password, QStringLiteral("password"), {required(), minLength(8)});
  _fields << password;
  // Has no "key" property, so toJsonData() leaves it out: the confirmation is compared here and is
  // not sent. The check reads the password when it runs, so it compares with the current text.
  auto* confirm = new PasswordInput(QStringLiteral("Confirm Password"), false);
  _form->add(confirm, {required(), equalTo([password] { return password->text(); }, kMustMatchPassword)});
  _fields << confirm;
}

namespace {

// Whether a field's label, which stands in it while it is empty, shows
// whole in a field `width` wide.
bool labelFits(const FormInput* f, int width) {
  // Subtracting the edit's size hint from its box's leaves the width lost to decoration. If that
  // is 60, a field 219 wide shows a label of up to 155 pixels, after the inset of 4.
  const QLineEdit* edit = f->lineEdit();
  // The box around the text: the icon, the marks and their gaps.
  const int around = edit->parentWidget()->sizeHint().width() - edit->sizeHint().width();
  // A line edit draws its placeholder a little in from its left edge.
  constexpr int kPlaceholderInset = 4;
  return QFontMetrics(edit->font()).horizontalAdvance(f->label()) + kPlaceholderInset <= width - around;
}

}  // namespace

// The fields flow in rows: the short ones in pairs; a field whose label
// would be cut at half the width, the passwords (with their extra mark) and
// a field left alone in its row go across the width.
void PersonForm::layFields() {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  // Two columns share the width left by the gap: (450 - 12) / 2 = 219.
  const int half = (kDialogFormWidth - grid->horizontalSpacing()) / 2;
  std::vector<bool> wide;
  for (FormInput* f : _fields)
    wide.push_back(qobject_cast<PasswordInput*>(f) != nullptr || !labelFits(f, half));
  // Settles which short fields pair up, before anything is placed. With short, short, short, wide,
  // wide, the first two pair and i moves to 2; the third has a wide neighbour, so it becomes wide
  // itself. The test for the last field comes first, which keeps wide[i + 1] in range.
  for (std::size_t i = 0; i < wide.size();) {
    if (wide[i]) {
      ++i;
      continue;
    }
    // A pair, or one field alone across the width.
    if (i + 1 == wide.size() || wide[i + 1]) wide[i] = true;
    i += wide[i] ? 1 : 2;
  }
  int row = 0;
  int column = 0;
  for (qsizetype i = 0; i < _fields.size(); ++i) {
    const bool across = wide[static_cast<std::size_t>(i)];
    // At the top of its cell: a long message under one field of a pair
    // leaves the other in line.
    grid->addWidget(_fields[i], row, column, 1, across ? 2 : 1, Qt::AlignTop);
    // A field across the width fills both columns and ends the row. The pairing above ensures that
    // it starts at column 0.
    column = across ? 2 : column + 1;
    if (column >= 2) {
      ++row;
      column = 0;
    }
  }
}

// Matches the label exactly and gives nullptr when no field has it.
FormInput* PersonForm::field(const QString& label) const {
  for (FormInput* f : _fields)
    if (f->label() == label) return f;
  return nullptr;
}

QString PersonForm::toJsonData(const QString& schoolId) const {
  // A hash keeps no order, so the order of the keys in the body is up to formBody().
  QHash<QString, QString> values;
  for (FormInput* f : _fields) {
    const QString key = f->property("key").toString();
    if (!key.isEmpty()) values.insert(key, f->text());
  }
  return _side.formBody(values, schoolId);
}

void PersonForm::setLoading(bool loading) {
  _loading = loading;
  for (FormInput* f : _fields) f->setEnabled(!loading);
  Q_EMIT loadingChanged(loading);
}

void PersonForm::clear() {
  for (FormInput* f : _fields) f->setText(QString());
  // Emptied in place, because the Form holds this object's address.
  _errors = LaravelErrors();
  _form->clearMessages();
}

void PersonForm::submit() {
  // The loading test comes first, so a second submit during a request neither checks again nor
  // sends twice.
  if (_loading || !_form->validate()) return;
  setLoading(true);
  const QString body = toJsonData(signedInSchoolId(_context));
  // The lambda captures nothing: it is gone once the call returns, while its parameters live on in
  // the coroutine's frame. The QPointer tells after the wait whether the form still exists.
  [](QPointer<PersonForm> form, PeopleApi api, QString body, bool askFirst) -> QCoro::Task<void> {
    const CreateOutcome outcome = co_await createPerson(api.create, api.exists, body, askFirst);
    if (!form) co_return;
    // Done before the outcome is looked at, so every path below leaves the fields usable.
    form->setLoading(false);
    using Kind = CreateOutcome::Kind;
    // Any outcome other than Unknown resets this, so the next submit goes back to creating
    // directly.
    form->_askFirst = outcome.kind == Kind::Unknown;
    if (outcome.kind == Kind::Created) {
      Q_EMIT form->created();
      co_return;
    }
    const ErrorModel& error = outcome.error;
    if (outcome.kind == Kind::Unknown) {
      SnackBar::hideCurrent(form->snackHost());
      SnackBar::show(form->snackHost(), error.title.value_or(QString()), form->_side.addUnknown,
                     error.type.value_or(CustomSnackBarType::danger()), kPeopleSnackDuration);
      co_return;
    }
    if (error.code == 422) {
      const json::Json* reply = error.errorsJson();
      // A reply without readable errors empties the old messages instead of leaving them. The
      // validate() that follows makes the fields show the new ones.
      form->_errors = reply ? LaravelErrors::fromBody(*reply) : LaravelErrors();
      form->_form->validate();
      if (const auto other = unclaimedServerMessage(form->_errors, {form->_form})) {
        SnackBar::hideCurrent(form->snackHost());
        SnackBar::show(form->snackHost(), error.title.value_or(QString()), *other,
                       CustomSnackBarType::danger(), kPeopleSnackDuration);
      }
      co_return;
    }
    // Reached by failures that are neither unknown nor a 422; the fields keep their text for
    // another try.
    SnackBar::hideCurrent(form->snackHost());
    SnackBar::showError(form->snackHost(), error, kPeopleSnackDuration);
  }(this, _side.api, body, _askFirst);
}

PopupForm* openAddPersonForm(const PeopleSide& side, const AdminContext& context, QWidget* parent,
                             std::function<void()> onSuccess) {
  // The casts give both branches one type, which the conditional operator needs.
  auto* form = side.students ? static_cast<PersonForm*>(new AddStudentForm(context))
                             : static_cast<PersonForm*>(new AddTeacherForm(context));
  form->setSnackHost(parent);
  auto* dialog = new PopupForm(
      side.formTitle, form, [form](QDialog*) { form->submit(); }, QString(), parent);
  dialog->setObjectName(QStringLiteral("person-form-dialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(form, &PersonForm::loadingChanged, dialog, &PopupForm::setLoading);
  // The dialog deletes itself on closing. Should onSuccess bring that about, the check before
  // accept() finds a null pointer instead of a dead dialog.
  QPointer<PopupForm> shown = dialog;
  QObject::connect(form, &PersonForm::created, dialog, [shown, onSuccess = std::move(onSuccess)] {
    if (onSuccess) onSuccess();
    if (shown) shown->accept();
  });
  // Returns at once, so the caller gets the dialog while it is still showing.
  dialog->open();
  return dialog;
}

AddPersonPage::AddPersonPage(PeopleSide side, AdminContext context, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("add-person-page"));
  const QString title = side.formTitle;
  _form = new PersonForm(side, context);
  // Replaces the constructor's 450 but does not redo the pairing. Labels that fitted a half of 219
  // still fit, as half is now (600 - 12) / 2 = 294.
  _form->setFixedWidth(kPageFormWidth);  // the page's form is wider than the dialog's
  auto* submit = new ActionButton(QStringLiteral("Submit"), theme::kNavy, theme::kWhite);
  submit->setObjectName(QStringLiteral("add-person-submit"));
  connect(submit, &BusyButton::triggered, _form, &PersonForm::submit);
  connect(_form, &PersonForm::loadingChanged, submit, &BusyButton::setLoading);
  connect(_form, &PersonForm::created, this, [this, noun = side.addedOne] {
    SnackBar::hideCurrent(this);
    SnackBar::show(this, kSuccessTitle, noun, CustomSnackBarType::success(), kPeopleSnackDuration);
    _form->clear();
  });
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->addWidget(_form, 0, Qt::AlignHCenter);
  column->addSpacing(10);
  submit->setFixedWidth(kPageFormWidth);
  column->addWidget(submit, 0, Qt::AlignHCenter);
  // Takes the spare height, keeping the form and button at the top.
  column->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(adminPage(title, content, context));
}

}  // namespace ovk::admin
