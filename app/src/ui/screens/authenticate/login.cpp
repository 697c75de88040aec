/*
 * Builds the sign-in form and runs one sign-in request at a time through the shared session.
 * Typing in the user name drives the page: it decides whether the school code shows and whether
 * the remembered accounts may stay open. Pressing the button or Return validates the form, locks
 * the buttons and starts a coroutine, whose answer comes back to `finishSubmit`. Server messages
 * travel through `_errors`, which the form reads by pointer, and anything no field can show goes
 * to the alert. The constructor has to build the fields, form and menu before the first `rebuild`.
 */
#include "ui/screens/authenticate/login.h"

#include "ui/screens/authenticate/components/auth_card.h"
#include "ui/screens/authenticate/components/title.h"
#include "ui/shared/components/alert/alert.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/form/ui/form.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace ovk {
namespace {

const QString kInvalidCredentials = QStringLiteral("Invalid credentials");
const QString kSomethingWrong = QStringLiteral("Something went wrong, please try again later.");
constexpr int kFieldWidth = 450;

// The arguments are held by value in the coroutine, so the session and the texts outlive the
// caller. The page may be destroyed during the wait, for instance when a sign-in moves the router
// on, so it is checked before `done` runs.
QCoro::Task<void> runLogin(QPointer<LoginWidget> page, std::shared_ptr<SignInSession> session,
                           QString identifier, QString password, std::optional<QString> schoolCode,
                           std::function<void(LoginWidget*, std::optional<ErrorModel>)> done) {
  auto failure = co_await session->login(std::move(identifier), std::move(password), std::move(schoolCode));
  if (page) done(page, std::move(failure));
}

}  // namespace

LoginWidget::LoginWidget(std::shared_ptr<SignInSession> session, AuthNavigation navigation, QWidget* parent)
    : QWidget(parent), _session(std::move(session)), _navigation(std::move(navigation)) {
  auto* card = new AuthCard(500, 510, 640, 15, this);
  auto* column = card->column();
  column->setSpacing(14);
  column->addWidget(new TitleWidget(QStringLiteral("Login"), theme::color(theme::kWhite), card));
  _alert = new Alert(QString(), QStringLiteral("danger"), card);
  _alert->hide();
  column->addWidget(_alert);
  // The spacing of 14 set above is read here, so it must be set before the fields are built.
  column->addLayout(buildFields(card, column->spacing()));
  column->addStretch(1);
  column->addLayout(buildButtons(card));
  centreIn(this, card);

  // The form keeps the address of `_errors`; `finishSubmit` assigns new messages into that same
  // object and validates again to bring them up.
  _form = new Form(card, &_errors);
  _form->add(_identifier, {});
  _form->add(_password, {validators::required()}, QStringLiteral("password"));
  _form->add(_schoolCode, {validators::required(QStringLiteral("School code is required."))});

  buildAccountsMenu();

  // `textChanged` also fires for `setText`, so choosing a remembered account updates the school
  // code's visibility just as typing does.
  connect(_identifier->lineEdit(), &QLineEdit::textChanged, this, &LoginWidget::rebuild);
  connect(_login, &BusyButton::triggered, this, &LoginWidget::submit);
  connect(_cancel, &BusyButton::triggered, this, [this] {
    if (!_loading) _navigation.pop();
  });
  connect(_password->lineEdit(), &QLineEdit::returnPressed, this, &LoginWidget::submit);
  connect(_schoolCode->lineEdit(), &QLineEdit::returnPressed, this, &LoginWidget::submit);
  // This first call sets the starting visibility. It reads the completer's popup, so it must
  // follow `buildAccountsMenu`.
  rebuild();
}

// The user name, the password and the school code with its note; `gap` is
// the card's gap between rows.
QVBoxLayout* LoginWidget::buildFields(QWidget* card, int gap) {
  // The room each field keeps for its message is part of the gap to the
  // next field, so the fields stand no further apart than the card's gap
  // while no message shows, and a message moves nothing.
  auto* fields = new QVBoxLayout;
  _identifier = new FormInput({QStringLiteral("Username"), QStringLiteral("key"), true, 5, 100}, card);
  _identifier->setFixedWidth(kFieldWidth);
  // With a card gap of 14 and a message room of 10, the spacing is 4; a message room of 14 or more
  // gives 0 rather than a negative value.
  fields->setSpacing(std::max(0, gap - _identifier->messageRoom()));
  fields->addWidget(_identifier, 0, Qt::AlignHCenter);

  _password = new PasswordInput(QStringLiteral("Password"), true, card);
  _password->setFixedWidth(kFieldWidth);
  fields->addWidget(_password, 0, Qt::AlignHCenter);

  // The code and its note share one block so that `rebuild` can show or hide them together.
  _schoolBlock = new QWidget(card);
  auto* schoolColumn = new QVBoxLayout(_schoolBlock);
  schoolColumn->setContentsMargins(0, 0, 0, 0);
  schoolColumn->setSpacing(4);
  _schoolCode =
      new FormInput({QStringLiteral("School code"), QStringLiteral("business"), true, 5, 100}, _schoolBlock);
  auto* note =
      new QLabel(QStringLiteral("Provided by your school admin (e.g. OVK_TEST_ACADE)."), _schoolBlock);
  note->setFont(theme::font(theme::text::kFieldNote));
  note->setStyleSheet(theme::fieldMessageSheet(theme::kWhiteDimmed));
  schoolColumn->addWidget(_schoolCode);
  schoolColumn->addWidget(note);
  _schoolBlock->setFixedWidth(kFieldWidth);
  fields->addWidget(_schoolBlock, 0, Qt::AlignHCenter);
  return fields;
}

QHBoxLayout* LoginWidget::buildButtons(QWidget* card) {
  auto* row = new QHBoxLayout();
  row->setSpacing(theme::kButtonSpacing);
  _login = new ActionButton(QStringLiteral("Login"), theme::kGreen, theme::kWhite, theme::kActionButtonHeight,
                            theme::kActionButtonFontSize, card);
  _cancel = new OutlinedActionButton(QStringLiteral("Cancel"), theme::kWhite, 2, theme::kWhite,
                                     theme::kActionButtonHeight, theme::kActionButtonFontSize, card);
  row->addWidget(_login);
  row->addWidget(_cancel);
  return row;
}

// The remembered accounts: a completer's menu under the user name while it
// is empty. The completer forwards typing to the field and closes on Escape
// or a click elsewhere, so the page stays usable while it shows.
void LoginWidget::buildAccountsMenu() {
  _accountItems = new QStandardItemModel(this);
  _accounts = new QCompleter(_accountItems, this);
  _accounts->setWidget(_identifier->lineEdit());
  // Unfiltered mode lists all the rows whatever the prefix, so `openAccountsMenu` decides what is
  // offered by filling or clearing the model.
  _accounts->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  _accounts->setMaxVisibleItems(5);
  auto* menu = new QListView;
  menu->setFont(theme::font(theme::text::kList));
  menu->setStyleSheet(theme::listSheet(theme::kWhite, theme::kNavy, theme::kNavy, QStringLiteral("10px")));
  menu->setIconSize(QSize(20, 20));
  _accounts->setPopup(menu);
  // The row carries its position in `_shownAccounts` under `UserRole`, because its label may be
  // empty or shared by two accounts.
  connect(_accounts, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& index) { chooseAccount(index.data(Qt::UserRole).toInt()); });
  connect(_identifier, &FormField::tapped, this, &LoginWidget::openAccountsMenu);
  // Emptied by typing: the accounts are on offer again.
  connect(_identifier->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    // `textEdited` fires for the user's edits but not for `setText`, so clearing the fields in
    // code does not reopen the menu.
    if (text.isEmpty()) openAccountsMenu();
  });
}

// Surrounding spaces do not count: " A123 " is an admission number, while "   " and "ann@school"
// are not.
bool LoginWidget::isAdmissionNumberMode() const {
  const QString name = _identifier->text().trimmed();
  return !name.isEmpty() && !name.contains(QLatin1Char('@'));
}

// Brings the school block, the alert and the menu in line with the current user name and
// `_alertText`. It runs on each change of the user name and from `setAlert`, so it must be cheap
// and repeatable.
void LoginWidget::rebuild() {
  _schoolBlock->setVisible(isAdmissionNumberMode());
  _alert->setVisible(_alertText.has_value());
  if (_alertText) _alert->set(*_alertText, QStringLiteral("danger"));
  // Entries filter by an empty label: once anything is typed none is left.
  if (!_identifier->text().isEmpty()) _accounts->popup()->hide();
}

QAbstractItemView* LoginWidget::accountsMenu() const { return _accounts->popup(); }

// Takes a fresh copy of the remembered accounts each time. `chooseAccount` looks its index up in
// this copy, so the model and `_shownAccounts` have to be filled together.
void LoginWidget::openAccountsMenu() {
  // Filtering by the typed text with empty entry labels: entries only while empty.
  _shownAccounts =
      _identifier->text().isEmpty() ? _session->rememberedAccounts() : QList<RememberedAccount>();
  _accountItems->clear();
  if (_shownAccounts.isEmpty()) {
    _accounts->popup()->hide();
    return;
  }
  const QIcon mark = theme::icon(QStringLiteral("keyboard_control"), theme::color(theme::kNavy), 20);
  for (int i = 0; i < _shownAccounts.size(); ++i) {
    auto* item = new QStandardItem(mark, _shownAccounts.at(i).email.value_or(QString()));
    item->setData(i, Qt::UserRole);
    item->setEditable(false);
    _accountItems->appendRow(item);
  }
  _accounts->setCompletionPrefix(QString());
  // Under the whole field, icons included (the rectangle is the editor's own coordinates).
  QLineEdit* edit = _identifier->lineEdit();
  _accounts->complete(QRect(edit->mapFrom(_identifier, QPoint(0, 0)), _identifier->size()));
}

void LoginWidget::chooseAccount(int index) {
  _accounts->popup()->hide();
  if (index < 0 || index >= _shownAccounts.size()) {
    // Choosing no account empties both fields.
    _identifier->setText(QString());
    _password->setText(QString());
    return;
  }
  fillAccount(_shownAccounts.at(index));
}

void LoginWidget::fillAccount(const RememberedAccount& account) {
  // The count rises before any early return, so a choice filled at once also outdates a lookup
  // still running. If choice 1 is waiting when choice 2 is made, the answer for 1 finds 2 in the
  // field and is dropped.
  const quint64 choice = ++_accountChoice;
  _identifier->setText(account.email.value_or(QString()));
  if (account.password && !account.password->isEmpty()) {
    _password->setText(*account.password);
    return;
  }
  // Emptied before the lookup, so the previous account's password does not stand beside the new
  // user name while the store answers.
  _password->setText(QString());
  if (!account.id) return;
  // The secure store answers later; only the latest choice may fill the field.
  [](QPointer<LoginWidget> page, std::shared_ptr<SignInSession> session, qint64 id,
     quint64 choice) -> QCoro::Task<void> {
    // The lambda captures nothing and takes its values as parameters, because the lambda object is
    // gone by the time this wait ends while parameters live on in the coroutine.
    auto stored = co_await session->storedPassword(id);
    if (!page || page->_accountChoice != choice) co_return;
    page->_password->setText(stored.value_or(QString()));
  }(this, _session, *account.id, choice);
}

void LoginWidget::setLoading(bool loading) {
  _loading = loading;
  _login->setLoading(loading);
  _cancel->setPressDisabled(loading);
}

void LoginWidget::setAlert(std::optional<QString> text) {
  _alertText = std::move(text);
  rebuild();
}

void LoginWidget::submit() {
  // Return in either the password or the school code field lands here too, so this check stops a
  // second request while one is running.
  if (_loading) return;
  if (!_form->validate()) return;
  setAlert(std::nullopt);
  setLoading(true);
  // The school code goes along just for an admission number; for a user name with "@" the session
  // gets no code, even if one was typed earlier.
  const bool admission = isAdmissionNumberMode();
  runLogin(this, _session, _identifier->text(), _password->text(),
           admission ? std::optional<QString>(_schoolCode->text()) : std::nullopt,
           [](LoginWidget* page, std::optional<ErrorModel> failure) { page->finishSubmit(failure); });
}

// Ends the loading state first, whatever the outcome, so the buttons work again after a failure.
void LoginWidget::finishSubmit(const std::optional<ErrorModel>& failure) {
  setLoading(false);
  if (!failure) return;
  if (failure->code == 422) {
    const auto* body = failure->errorsJson();
    _errors = body ? LaravelErrors::fromBody(*body) : LaravelErrors();
    // Run for its effect of showing the new server messages at the fields; its result is not
    // needed. A message for "password" then appears under that field and leaves the alert hidden.
    _form->validate();
    // Messages for keys no field here reads would otherwise go unseen.
    if (!_password->errorText()) setAlert(unclaimedServerMessage(_errors, {_form}).value_or(kSomethingWrong));
    return;
  }
  // A 401 gets the credentials text, and any other code except 422 gets the general one.
  setAlert(failure->code == 401 ? kInvalidCredentials : kSomethingWrong);
}

}  // namespace ovk
