/*
 * Runs sign-up as a two-step form behind a country lookup. The page shows a loader until the
 * countries arrive, then either the card or an error panel that can start the lookup again. The
 * step buttons share `goOn` and `goBack`, which act by `_currentStep`: the first step must
 * validate before the second opens, and the second sends the request. After a successful sign-up
 * the same email and password are used to sign in. Both forms read one `_errors` object, so a
 * single server reply can mark fields on either step.
 */
#include "ui/screens/authenticate/sign_up/sign_up.h"

#include "core/shared/form/phone_validators.h"
#include "core/shared/i10n/app_locales.h"
#include "ui/screens/authenticate/components/auth_card.h"
#include "ui/screens/authenticate/components/title.h"
#include "ui/shared/components/alert/alert.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/dropdown_input.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/inputs/phone_input.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/form/ui/form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace ovk {
namespace {

constexpr int kStepMarkSize = 24;
// The load-error panel's buttons, as tall as a body-text button with its padding.
constexpr int kLoadErrorButtonHeight = 34;

// Holds the settings that the plain text fields of both steps have in common; the email field is
// the one that passes its own input hints.
FormInput* whiteInput(const QString& label, const QString& icon, QWidget* parent,
                      Qt::InputMethodHints hints = Qt::ImhNone) {
  return new FormInput({label, icon, true, 5, 100, QLineEdit::Normal, hints}, parent);
}

// The row has no parent until the caller adds it to a column, which then owns it. `go` stands to
// the left of `back`.
QHBoxLayout* buttonRow(BusyButton* go, BusyButton* back) {
  auto* row = new QHBoxLayout();
  row->setSpacing(theme::kButtonSpacing);
  row->addWidget(go);
  row->addWidget(back);
  return row;
}

}  // namespace

SignUpWidget::SignUpWidget(std::shared_ptr<SignInSession> session, AuthNavigation navigation, QWidget* parent)
    : QWidget(parent), _session(std::move(session)), _navigation(std::move(navigation)) {
  // `setView` casts a `View` straight to a page index, so the pages must be added in the order of
  // the enum's values: loader, load error, card.
  _views = new QStackedWidget(this);
  _views->addWidget(new DefaultLoaderWidget(_views));
  _views->addWidget(buildLoadError());
  // The card is built without a parent; `centreIn` gives it one when it goes into its page's grid.
  _card = buildCard();
  auto* cardPage = new QWidget(_views);
  centreIn(cardPage, _card);
  _views->addWidget(cardPage);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_views);
  setAttribute(Qt::WA_TranslucentBackground);
  // Comes last because the lookup switches views and, once answered, writes to the error labels
  // and the country field, which must all exist by then.
  loadCountries();
}

void SignUpWidget::setView(View view) {
  _view = view;
  _views->setCurrentIndex(static_cast<int>(view));
}

// Serves both the first load and "Try again". Each call returns to the loader and outdates the
// calls before it.
void SignUpWidget::loadCountries() {
  setView(View::Loading);
  const quint64 load = ++_countryLoad;
  [](QPointer<SignUpWidget> page, std::shared_ptr<SignInSession> session, quint64 load) -> QCoro::Task<void> {
    auto result = co_await session->getCountries();
    // If a second load starts while the first is waiting, `_countryLoad` is 2 and the first
    // answer, holding 1, is dropped. The pointer is tested first because the page may be gone.
    if (!page || page->_countryLoad != load) co_return;
    if (!result.succeeded()) {
      // A missing title or message becomes empty text, which also clears what an earlier failure
      // left in the label.
      page->_loadErrorTitle->setText(result.error().title.value_or(QString()));
      page->_loadErrorMessage->setText(result.error().message.value_or(QString()));
      page->setView(View::LoadError);
      co_return;
    }
    // The list is filled before the form is shown, so the user does not meet an empty country
    // field.
    page->_country->setItems(result.value());
    page->setView(View::Form);
  }(this, _session, load);
}

// Builds the panel with empty labels; `loadCountries` writes the failure's texts into them before
// showing it. `_views` must already exist, as it is the parent.
QWidget* SignUpWidget::buildLoadError() {
  auto* page = new QWidget(_views);
  auto* panel = new QFrame(page);
  panel->setObjectName(QStringLiteral("loadError"));
  panel->setMaximumWidth(420);
  panel->setStyleSheet(theme::panelSheet(panel->objectName(), theme::kWhite));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  column->addWidget(new IconLabel(QStringLiteral("cloud_off"), theme::color(theme::kRed), 40, panel), 0,
                    Qt::AlignHCenter);
  _loadErrorTitle = new QLabel(panel);
  _loadErrorTitle->setFont(theme::font(theme::text::kPanelHeading));
  _loadErrorTitle->setStyleSheet(theme::textSheet(theme::kRed));
  _loadErrorTitle->setAlignment(Qt::AlignCenter);
  _loadErrorMessage = new QLabel(panel);
  _loadErrorMessage->setFont(theme::font(theme::text::kCaption));
  _loadErrorMessage->setWordWrap(true);
  _loadErrorMessage->setAlignment(Qt::AlignCenter);
  _loadErrorMessage->setStyleSheet(theme::textSheet(theme::kBlackMedium));
  column->addWidget(_loadErrorTitle);
  column->addWidget(_loadErrorMessage);
  auto* row = new QHBoxLayout();
  const int buttonHeight = kLoadErrorButtonHeight;
  const int fontSize = theme::text::kBody.pixelSize;
  auto* tryAgain = new ActionButton(QStringLiteral("Try again"), theme::kNavy, theme::kWhite, buttonHeight,
                                    fontSize, panel);
  tryAgain->setLeadingIcon(QStringLiteral("refresh"), 18);
  auto* back = new OutlinedActionButton(QStringLiteral("Back"), theme::kNavy, 1, theme::kNavy, buttonHeight,
                                        fontSize, panel);
  // The casts give both pointers one type, which the braced list needs. The fixed vertical policy
  // keeps the buttons from stretching with the row.
  for (BusyButton* b : {static_cast<BusyButton*>(tryAgain), static_cast<BusyButton*>(back)}) {
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(b);
  }
  column->addLayout(row);
  _tryAgain = tryAgain;
  connect(tryAgain, &BusyButton::triggered, this, &SignUpWidget::loadCountries);
  connect(back, &BusyButton::triggered, this, [this] { _navigation.pop(); });
  centreIn(page, panel);
  return page;
}

// Assembles the title, alert, step headers, step pages and login link. The alert sits above the
// steps, so it stays in view whichever step is open.
QWidget* SignUpWidget::buildCard() {
  auto* card = new AuthCard(600, 500, 600, 10, nullptr);
  auto* column = card->column();
  column->setSpacing(8);
  column->addWidget(new TitleWidget(QStringLiteral("Signup"), theme::color(theme::kWhite), card), 0,
                    Qt::AlignHCenter);
  _alert = new Alert(QString(), QStringLiteral("danger"), card);
  _alert->hide();
  column->addWidget(_alert);

  // The stepper's headers; pressing them does nothing.
  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  const QStringList titles = {QStringLiteral("Account Details"), QStringLiteral("Profile Details")};
  for (int i = 0; i < titles.size(); ++i) {
    auto* mark = new QLabel(QString::number(i + 1), card);
    mark->setFixedSize(kStepMarkSize, kStepMarkSize);
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(theme::font(theme::text::kCaption));
    _stepMarks.append(mark);
    auto* title = new QLabel(titles[i], card);
    title->setFont(theme::font(theme::text::kBody));
    header->addWidget(mark);
    header->addWidget(title);
    // A line follows each title except the last: with two titles, one line joins step 1 to step 2
    // and its stretch takes the spare width.
    if (i + 1 < titles.size()) {
      auto* line = new QFrame(card);
      line->setFixedHeight(1);
      line->setStyleSheet(theme::fillSheet(theme::kWhiteLine));
      header->addWidget(line, 1);
    }
  }
  column->addLayout(header);

  // The step builders use `_steps` as the parent of their pages, so it is created first. The order
  // of adding gives the indexes that `setStep` uses: 0 for the account, 1 for the profile.
  _steps = new QStackedWidget(card);
  _steps->addWidget(buildAccountStep());
  _steps->addWidget(buildProfileStep());
  column->addWidget(_steps, 1);

  auto* already = new QPushButton(QStringLiteral("Already Have an Account?"), card);
  already->setFont(theme::font(theme::text::kButton));
  already->setCursor(Qt::PointingHandCursor);
  already->setStyleSheet(theme::linkSheet(theme::kWhite));
  column->addWidget(already, 0, Qt::AlignHCenter);
  // Pushing keeps this page underneath, so "Cancel" on the login page comes back here with the
  // entries intact.
  connect(already, &QPushButton::clicked, this, [this] { _navigation.pushNamed(QStringLiteral("login")); });
  // Needs both the marks and the step pages, so it runs after they are built.
  setStep(0);
  return card;
}

QWidget* SignUpWidget::buildAccountStep() {
  auto* step = new QWidget(_steps);
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(6);
  _accountType = new DropDownInput({QStringLiteral("account_box"), QStringLiteral("Choose Account Type"), 5,
                                    QStringLiteral("name"), QStringLiteral("name")},
                                   AppLocales::userAccountTypes(), step);
  _schoolName = whiteInput(QStringLiteral("School/Group Name"), QStringLiteral("school"), step);
  // Starts with no items; `loadCountries` supplies them.
  _country = new DropDownInput({QStringLiteral("pin_drop"), QStringLiteral("Choose Country"), 5,
                                QStringLiteral("id"), QStringLiteral("name")},
                               {}, step);
  column->addWidget(_accountType);
  column->addWidget(_schoolName);
  column->addWidget(_country);
  column->addStretch(1);
  _next = new ActionButton(QStringLiteral("Next"), theme::kGreen, theme::kWhite, theme::kActionButtonHeight,
                           theme::kActionButtonFontSize, step);
  _cancel = new OutlinedActionButton(QStringLiteral("Cancel"), theme::kWhite, 2, theme::kWhite,
                                     theme::kActionButtonHeight, theme::kActionButtonFontSize, step);
  column->addLayout(buttonRow(_next, _cancel));

  _accountForm = new Form(step, &_errors);
  // The account type has no server key, so a server message about it would have to reach the user
  // through the alert.
  _accountForm->add(_accountType, {validators::required()});
  _accountForm->add(_schoolName, {validators::required()}, QStringLiteral("school_name"));
  _accountForm->add(_country, {validators::required()}, QStringLiteral("country"));
  connect(_accountType, &DropDownInput::chosen, this, &SignUpWidget::refreshSchoolName);
  connect(_next, &BusyButton::triggered, this, &SignUpWidget::goOn);
  connect(_cancel, &BusyButton::triggered, this, &SignUpWidget::goBack);
  // Called once by hand, since no choice has been signalled yet and the field's visibility must
  // already fit the type.
  refreshSchoolName();
  return step;
}

QWidget* SignUpWidget::buildProfileStep() {
  auto* step = new QWidget(_steps);
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(6);
  auto* names = new QHBoxLayout();
  names->setSpacing(10);
  _firstName = whiteInput(QStringLiteral("First Name"), QStringLiteral("person"), step);
  _lastName = whiteInput(QStringLiteral("Last Name"), QStringLiteral("person"), step);
  names->addWidget(_firstName);
  names->addWidget(_lastName);
  column->addLayout(names);
  _phone = new PhoneInput(QStringLiteral("Phone Number"), step);
  column->addWidget(_phone);
  _email =
      whiteInput(QStringLiteral("Email Address"), QStringLiteral("email"), step, Qt::ImhEmailCharactersOnly);
  column->addWidget(_email);
  auto* passwords = new QHBoxLayout();
  passwords->setSpacing(10);
  _password = new PasswordInput(QStringLiteral("Password"), true, step);
  _confirmPassword = new PasswordInput(QStringLiteral("Confirm Password"), true, step);
  passwords->addWidget(_password);
  passwords->addWidget(_confirmPassword);
  column->addLayout(passwords);
  column->addStretch(1);
  _submit = new ActionButton(QStringLiteral("Submit"), theme::kGreen, theme::kWhite,
                             theme::kActionButtonHeight, theme::kActionButtonFontSize, step);
  _back = new OutlinedActionButton(QStringLiteral("Back"), theme::kWhite, 2, theme::kWhite,
                                   theme::kActionButtonHeight, theme::kActionButtonFontSize, step);
  column->addLayout(buttonRow(_submit, _back));

  _profileForm = new Form(step, &_errors);
  _profileForm->add(_firstName, {validators::required()}, QStringLiteral("first_name"));
  _profileForm->add(_lastName, {validators::required()}, QStringLiteral("last_name"));
  // The region is read through a callback at validation time, so a number is checked against the
  // region selected then, not the one at construction.
  _profileForm->add(
      _phone, {validators::phoneRequired(), validators::validMobile([this] { return _phone->region(); })},
      QStringLiteral("phone"));
  _profileForm->add(_email, {validators::required()}, QStringLiteral("email"));
  _profileForm->add(_password, {validators::required(), validators::minLength(8)},
                    QStringLiteral("password"));
  // The password is likewise read when validating. This field has no server key, since the
  // comparison is made here.
  _profileForm->add(_confirmPassword,
                    {validators::required(), validators::equalTo([this] { return _password->text(); },
                                                                 validators::kMustMatchPassword)});
  // Any change of the phone number drops the server's message for it.
  connect(_phone, &FormField::userChanged, this, [this] { _errors.clear(QStringLiteral("phone")); });
  connect(_submit, &BusyButton::triggered, this, &SignUpWidget::goOn);
  connect(_back, &BusyButton::triggered, this, &SignUpWidget::goBack);
  return step;
}

// The comparison ignores case: "School" and "group" show the name field, and any other type, or
// none, hides it.
void SignUpWidget::refreshSchoolName() {
  const QString type = _accountType->value().toLower();
  _schoolName->setVisible(type == QLatin1String("school") || type == QLatin1String("group"));
}

// Marks up to and including the current step are lit: step 0 lights mark 1 alone, step 1 lights
// both. Half of the 24-pixel size, 12, as the radius makes the badge round.
void SignUpWidget::setStep(int step) {
  _currentStep = step;
  _steps->setCurrentIndex(step);
  for (int i = 0; i < _stepMarks.size(); ++i) {
    const bool active = i <= step;
    _stepMarks[i]->setStyleSheet(
        active ? theme::badgeSheet(theme::kWhite, theme::kGreen, kStepMarkSize / 2)
               : theme::badgeSheet(theme::kNavy, theme::kWhiteFaint, kStepMarkSize / 2));
  }
}

// Covers the buttons of both steps, so the state is right even if the visible step changes when
// the answer arrives.
void SignUpWidget::setLoading(bool loading) {
  _loading = loading;
  _next->setLoading(loading);
  _submit->setLoading(loading);
  _cancel->setPressDisabled(loading);
  _back->setPressDisabled(loading);
}

// Without text the alert is hidden and its old content left alone.
void SignUpWidget::setAlert(const std::optional<QString>& text) {
  _alert->setVisible(text.has_value());
  if (text) _alert->set(*text, QStringLiteral("danger"));
}

// On the first step this leaves the page; on the second it returns to the first and keeps what was
// typed. Nothing happens during a request.
void SignUpWidget::goBack() {
  if (_loading) return;
  if (_currentStep == 0) {
    _navigation.pop();
  } else {
    setStep(0);
  }
}

// Moves from step 0 to step 1 when the account form is valid, and sends the request from step 1.
void SignUpWidget::goOn() {
  if (_loading) return;
  if (_currentStep == 0) {
    if (_accountForm->validate()) setStep(1);
    return;
  }
  submit();
}

// Builds the request body with the same keys for each account type; the type itself is passed to
// `signUp` separately. The ordered JSON type keeps the keys in the order they are added.
QString SignUpWidget::toJsonData() const {
  nlohmann::ordered_json body;
  // `toStdString` gives UTF-8, which `dump` needs: by default it throws on bytes that are not
  // valid UTF-8.
  const auto text = [](const QString& s) { return s.toStdString(); };
  body["school_name"] = text(_schoolName->text());
  // One value, the chosen country, is sent under two keys.
  body["country"] = text(_country->value());
  body["country_id"] = text(_country->value());
  body["first_name"] = text(_firstName->text());
  body["last_name"] = text(_lastName->text());
  body["phone"] = text(_phone->e164());
  body["email"] = text(_email->text());
  body["password"] = text(_password->text());
  body["confirm_password"] = text(_confirmPassword->text());
  return QString::fromStdString(body.dump());
}

void SignUpWidget::submit() {
  // The account form is not checked again, because `goOn` opens this step after that form has
  // passed, and going back means passing it once more.
  if (!_profileForm->validate()) return;
  setAlert(std::nullopt);
  setLoading(true);
  [](QPointer<SignUpWidget> page, std::shared_ptr<SignInSession> session, QString body,
     QString type) -> QCoro::Task<void> {
    auto result = co_await session->signUp(std::move(body), std::move(type));
    // The page may have been closed during the request; the answer is then dropped.
    if (page) page->finishSignUp(result);
  }(this, _session, toJsonData(), _accountType->value());
}

// Handles three outcomes: success goes on to sign in, a 422 puts the server's messages on the
// form, and any other failure shows a snack bar.
void SignUpWidget::finishSignUp(const ResultError<std::optional<QString>>& result) {
  setLoading(false);
  if (result.succeeded()) {
    // Stored before the sign-in starts, because a successful sign-in makes the session notify and
    // the router move on. An absent or empty target sets nothing.
    if (result.value() && !result.value()->isEmpty()) _session->setPendingProfileRedirect(*result.value());
    [](QPointer<SignUpWidget> page, std::shared_ptr<SignInSession> session, QString email,
       QString password) -> QCoro::Task<void> {
      // The email and password were copied into the coroutine, so this does not depend on the page
      // surviving. No school code is passed, as the sign-in is by email.
      auto failure = co_await session->login(std::move(email), std::move(password), std::nullopt);
      // The account exists; a failed automatic sign-in leaves it to the user.
      if (failure && page) page->_navigation.goNamed(QStringLiteral("login"));
    }(this, _session, _email->text(), _password->text());
    return;
  }
  const ErrorModel& error = result.error();
  if (error.code == 422) {
    const auto* body = error.errorsJson();
    _errors = body ? LaravelErrors::fromBody(*body) : LaravelErrors();
    // Each result is stored before they are combined, so both forms run and show their messages.
    // Joining the calls with && would skip the account form whenever the profile form failed.
    const bool profileOk = _profileForm->validate();
    const bool accountOk = _accountForm->validate();
    // A message for "country" belongs to a field on the first step, which is hidden now, so the
    // page goes back there. It does so even when the profile step has messages too.
    if (!accountOk) setStep(0);
    // Messages for keys no field reads (e.g. the individual's "phone_number")
    // would otherwise go unseen.
    if (profileOk && accountOk) {
      // The text is the first one found of three: a server message no field claimed, the error's
      // own message, the fixed sentence.
      setAlert(unclaimedServerMessage(_errors, {_accountForm, _profileForm})
                   .value_or(error.message.value_or(
                       QStringLiteral("Something went wrong, please try again later."))));
    }
    return;
  }
  // Leaves the step and the entries as they are, so the user can submit again.
  SnackBar::showError(this, error, kFailureSnackDuration);
}

}  // namespace ovk
