/*
 * Builds the signed-in student's account page: the subscription panel, the profile and password
 * forms, and the PIN card of the chosen profile. StudentAccountDetails makes the sections once;
 * afterwards SubscriptionPanelFlow's changed signal drives showPanel, which rebuilds only the
 * panel, and a resize of the content column drives layoutForWidth. The forms and the PIN card
 * check input locally, lock their buttons, send the request and report in a snack bar. Replies
 * come later, so they hold a QPointer to themselves and stop if it has gone null. A profile update
 * ends in AuthProvider::setUser, a password change in a sign-out and a return to "/".
 */
#include "ui/student/screens/account/account_details.h"

#include "core/json/iso_date.h"
#include "core/platform/clock/clock.h"
#include "core/providers/auth_provider.h"
#include "core/services/auth_service.h"
#include "core/session/app_sign_in_session.h"
#include "core/session/sign_out.h"
#include "core/shared/flows/password_change_flow.h"
#include "core/shared/form/laravel_errors.h"
#include "core/shared/form/validators.h"
#include "core/shared/helpers/days_to_go.h"
#include "core/student/flows/subscription_panel_flow.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/delete_dialog/delete_dialog.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/shared/form/ui/form.h"
#include "ui/student/screens/account/page_header.h"
#include "ui/student/screens/landing/components/pin_dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include <nlohmann/json.hpp>

namespace ovk::student {

namespace {

constexpr int kSubmitHeight = 44;
constexpr int kSubmitRing = 16;
constexpr int kReceiptRing = 18;

// A white box with a thin grey border and rounded corners.
class CardShell : public QWidget {
 public:
  explicit CardShell(int padding, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("card-shell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(12);
  }
  // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
  QVBoxLayout* body() const { return static_cast<QVBoxLayout*>(layout()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::color(theme::kCardBorder), 1));
    painter.setBrush(theme::color(theme::kWhite));
    // A 1-pixel pen is centred on its path, so the path is moved in by half a pixel. For a 100 by
    // 50 widget it runs from 0.5 to 99.5 across and from 0.5 to 49.5 down, which keeps the whole
    // border inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

QLabel* textLabel(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* label = pageText(text, style, color, parent);
  // Without wrapping, a long text would set the label's minimum width and keep a narrow layout
  // from shrinking.
  label->setWordWrap(true);
  return label;
}

const theme::TextStyle kCardTitle{16, QFont::Bold};
const theme::TextStyle kSummaryValue{15, QFont::Bold};

// A small grey label above a bold value.
QWidget* summaryCell(const QString& name, const QString& label, const QString& value, QRgb valueColor,
                     QWidget* parent) {
  auto* cell = new QWidget(parent);
  cell->setObjectName(name);
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(textLabel(label, theme::text::kCaption, theme::kBlackMedium, cell));
  auto* valueLabel = textLabel(value, kSummaryValue, valueColor, cell);
  // The value label has this same name in each cell, so a lookup has to start from the cell, whose
  // own name differs.
  valueLabel->setObjectName(QStringLiteral("value"));
  column->addWidget(valueLabel);
  return cell;
}

// A card shell with its title in bold above `child`.
CardShell* accountCard(const QString& title, QWidget* child, QWidget* parent) {
  auto* card = new CardShell(16, parent);
  card->body()->addWidget(textLabel(title, kCardTitle, theme::kNavy, card));
  // Adding the child to the layout reparents it to the card, which then owns it whatever parent it
  // was built with. The stretch below takes up spare height when the neighbouring card is taller.
  card->body()->addWidget(child);
  card->body()->addStretch(1);
  return card;
}

// An outlined button 44 pixels high in `color`, a ring in place of its
// label while busy.
BusyButton* outlinedSubmit(const QString& name, const QString& label, QRgb color, QWidget* parent) {
  auto* button =
      new OutlinedActionButton(label, color, 1, color, kSubmitHeight, theme::text::kButton.pixelSize, parent);
  button->setObjectName(name);
  button->setRingInPlace(kSubmitRing);
  return button;
}

// Turns the ring and the press lock on or off together. A form that passes true has to pass false
// once its reply is in, or its button stays locked.
void setBusy(BusyButton* button, bool busy) {
  button->setLoading(busy);
  button->setPressDisabled(busy);
}

// The outlined field of both forms: its label always above it and marked
// required.
FormInput* outlinedField(const QString& name, const QString& label, Qt::InputMethodHints hints,
                         QWidget* parent) {
  FormInput::Options options;
  options.label = label + QStringLiteral(" *");
  options.inputHints = hints;
  auto* field = new FormInput(options, parent);
  field->setObjectName(name);
  field->setLabelAlwaysUp(true);
  return field;
}

// The star is text only; what makes the field required is the required() validator its form adds.
PasswordInput* obscurableField(const QString& name, const QString& label, QWidget* parent) {
  auto* field = PasswordInput::labelledAbove(label + QStringLiteral(" *"), parent);
  field->setObjectName(name);
  return field;
}

// Hides the current snack bar and shows the toast in the window's host.
void toast(QWidget* anyWidget, const QString& title, const QString& message, const CustomSnackBarType& type) {
  SnackBar::hideCurrent(anyWidget);
  SnackBar::show(anyWidget, title, message, type);
}

// The caller's `message` wins, then the model's own, then an empty text. If the model says
// "Invalid" and `message` is "Too short", the toast reads "Too short"; without `message` it reads
// "Invalid". A model without a type is shown as danger.
void toastError(QWidget* anyWidget, const ErrorModel& error, const std::optional<QString>& message = {}) {
  toast(anyWidget, error.title.value_or(QString()), message.value_or(error.message.value_or(QString())),
        error.type.value_or(CustomSnackBarType::danger()));
}

// dump() throws on text that is not valid UTF-8; the values put in by submit() come from
// toStdString(), which encodes as UTF-8.
QString jsonText(const nlohmann::ordered_json& body) { return QString::fromStdString(body.dump()); }

// The signed-in account's name, e-mail and phone.
class StudentProfileForm final : public QWidget {
 public:
  StudentProfileForm(QPointer<AuthProvider> auth, std::optional<User> user, QWidget* parent)
      : QWidget(parent), _auth(std::move(auth)), _user(std::move(user)) {
    setObjectName(QStringLiteral("update-profile"));
    _first = outlinedField(QStringLiteral("first-name"), QStringLiteral("First name"), Qt::ImhNone, this);
    _last = outlinedField(QStringLiteral("last-name"), QStringLiteral("Last name"), Qt::ImhNone, this);
    _email =
        outlinedField(QStringLiteral("email"), QStringLiteral("Email"), Qt::ImhEmailCharactersOnly, this);
    _phone = outlinedField(QStringLiteral("phone"), QStringLiteral("Phone number"),
                           Qt::ImhDialableCharactersOnly, this);
    // The texts are copied once, at construction. Without a user the fields start empty and
    // submit() sends nothing.
    if (_user) {
      _first->setText(_user->firstName.value_or(QString()));
      _last->setText(_user->lastName.value_or(QString()));
      _email->setText(_user->email.value_or(QString()));
      _phone->setText(_user->phoneNo.value_or(QString()));
    }
    // The form gets a pointer to _errors, not a copy, so failed() can put the server's messages
    // there and validate again to show them.
    _form = new Form(this, &_errors);
    using namespace validators;
    _form->add(_first, {required()}, QStringLiteral("first_name"));
    _form->add(_last, {required()}, QStringLiteral("last_name"));
    _form->add(_email, {required(), email()}, QStringLiteral("email"));
    _form->add(_phone, {required()}, QStringLiteral("phone_number"));
    _submit = outlinedSubmit(QStringLiteral("update-profile-submit"), QStringLiteral("Update profile"),
                             theme::kNavy, this);
    connect(_submit, &BusyButton::triggered, this, [this] { submit(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    // At the top of the row: a long message under one name leaves the other
    // in line.
    names->addWidget(_first, 0, Qt::AlignTop);
    names->addWidget(_last, 0, Qt::AlignTop);
    column->addLayout(names);
    column->addWidget(_email);
    column->addWidget(_phone);
    column->addWidget(_submit);
  }

 private:
  void submit() {
    if (_busy) return;
    // validate() is called first, so the field messages appear even when there is no user to
    // update.
    if (!_form->validate() || !_user) return;
    _busy = true;
    setBusy(_submit, true);
    nlohmann::ordered_json body{{"first_name", _first->text().toStdString()},
                                {"last_name", _last->text().toStdString()},
                                {"email_address", _email->text().toStdString()},
                                {"phone_number", _phone->text().toStdString()}};
    // The lambda object is a temporary, gone at the end of this statement while the coroutine may
    // still be suspended. It therefore captures nothing: the form, the service and the body are
    // parameters, which the coroutine frame keeps. The form can be destroyed during each co_await,
    // so it has to be tested again before the next use.
    [](QPointer<StudentProfileForm> self, AuthService service, QString body) -> QCoro::Task<void> {
      const auto result = co_await service.updateProfile(std::move(body));
      if (!self) co_return;
      // The button is freed before the result is looked at, so a failed update can be sent again.
      self->_busy = false;
      setBusy(self->_submit, false);
      if (!result.succeeded()) {
        self->failed(result.error());
        co_return;
      }
      // The account is read again to get the new user. If that read fails, the success toast still
      // shows, since the update itself went through, and setUser() is not called.
      const auto refreshed = co_await service.refreshAuthUser();
      if (!self) co_return;
      // The toast goes first: setting the user replaces the student router.
      toast(self, QStringLiteral("Success"), QStringLiteral("Profile updated."),
            CustomSnackBarType::success());
      if (refreshed.succeeded() && self->_auth) self->_auth->setUser(refreshed.value());
    }(this, AuthService(), jsonText(body));
  }

  // Status 422 is Laravel's answer to input that fails validation. Its field errors replace
  // _errors, or an empty set does when there is no JSON body, so messages of an earlier attempt do
  // not linger. The toast is shown for other failures too.
  void failed(const ErrorModel& error) {
    if (error.code == 422) {
      const auto* body = error.errorsJson();
      _errors = body ? LaravelErrors::fromBody(*body) : LaravelErrors();
      _form->validate();
    }
    toastError(this, error);
  }

  QPointer<AuthProvider> _auth;
  std::optional<User> _user;
  LaravelErrors _errors;
  Form* _form;
  FormInput* _first;
  FormInput* _last;
  FormInput* _email;
  FormInput* _phone;
  BusyButton* _submit;
  bool _busy = false;
};

// The signed-in account's password change; a success signs out.
class StudentPasswordForm final : public QWidget {
 public:
  StudentPasswordForm(StudentContext context, QWidget* parent)
      : QWidget(parent),
        _context(std::move(context)),
        _change(new PasswordChangeFlow(std::make_shared<AppSignInSession>(_context.auth.data()), this)) {
    setObjectName(QStringLiteral("password-reset"));
    _current = obscurableField(QStringLiteral("current-password"), QStringLiteral("Current password"), this);
    _next = obscurableField(QStringLiteral("new-password"), QStringLiteral("New password"), this);
    _confirm = obscurableField(QStringLiteral("confirm-password"), QStringLiteral("Confirm password"), this);
    // With no error store, validate() judges only what is typed here.
    _form = new Form(this, nullptr);
    using namespace validators;
    _form->add(_current, {required(), minLength(8)});
    _form->add(_next, {required(), minLength(8)});
    // equalTo takes a function, so the new password is read at each validation and not when the
    // rule is made. With "abcdefgh" above and "abcdefgi" here the check fails; correcting either
    // field passes it the next time.
    _form->add(_confirm,
               {required(QStringLiteral("Required")),
                equalTo([this] { return _next->text(); }, QStringLiteral("Passwords don't match"))});
    _submit = outlinedSubmit(QStringLiteral("change-password-submit"), QStringLiteral("Change password"),
                             theme::kNavy, this);
    connect(_submit, &BusyButton::triggered, this, [this] { submit(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(_current);
    column->addWidget(_next);
    column->addWidget(_confirm);
    column->addWidget(_submit);
  }

 private:
  void submit() {
    // The flow's own busy state keeps a second request out; this form has no flag of its own.
    if (_change->isBusy() || !_form->validate()) return;
    setBusy(_submit, true);
    // The reply can come after the form is gone, so the callback holds a QPointer and enters
    // done() only while it is set. done() relies on that and uses `self` at once.
    QPointer<StudentPasswordForm> form = this;
    _change->submit(_current->text(), _next->text(), _confirm->text(),
                    [form](const ResultError<bool>& result) {
                      if (form) done(form, result);
                    });
  }

  // A success signs out, then says so and leaves for the profile chooser.
  static void done(QPointer<StudentPasswordForm> self, const ResultError<bool>& result) {
    setBusy(self->_submit, false);
    if (!result.succeeded()) {
      self->failed(result.error());
      return;
    }
    // Copied because signing out may take the form down: the callback navigates with its own
    // context and needs the form only to anchor the toast. If the form is gone by then, neither
    // the toast nor the move to "/" happens.
    const StudentContext context = self->_context;
    signOutThen(context.auth, [self, context](bool) {
      if (!self) return;
      toast(self, QStringLiteral("Success"), QStringLiteral("Password changed! Sign back in to keep going."),
            CustomSnackBarType::success());
      context.go(QStringLiteral("/"));
    });
  }

  // The fields keep the server's field errors out; the toast shows the first.
  void failed(const ErrorModel& error) {
    // Stays unset unless a 422 reply has a JSON body with a message under some key; toastError()
    // then falls back to the model's message. The loop passes over keys that yield none and stops
    // at the first that does.
    std::optional<QString> first;
    if (error.code == 422) {
      if (const auto* body = error.errorsJson()) {
        const LaravelErrors errors = LaravelErrors::fromBody(*body);
        for (const QString& key : errors.keys()) {
          first = errors.get(key);
          if (first) break;
        }
      }
    }
    toastError(this, error, first);
  }

  // Must stay declared before _change: members are initialised in declaration order, and the
  // initialiser of _change reads _context.auth.
  StudentContext _context;
  PasswordChangeFlow* _change;
  Form* _form;
  PasswordInput* _current;
  PasswordInput* _next;
  PasswordInput* _confirm;
  BusyButton* _submit;
};

// Matches the raw status exactly, not the title-cased text on screen: "Active" or a status not
// listed here gets the neutral colour.
QRgb statusColor(const QString& status) {
  if (status == QStringLiteral("active")) return theme::kPaidGreen;
  if (status == QStringLiteral("expired") || status == QStringLiteral("cancelled")) return theme::kRed;
  return kBlack87;
}

}  // namespace

// --- ProfilePinCard ---------------------------------------------------------

ProfilePinCard::ProfilePinCard(ProfileCard card, QWidget* parent) : QWidget(parent), _card(std::move(card)) {
  setObjectName(QStringLiteral("profile-pin-card"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* shell = new CardShell(16, this);
  outer->addWidget(shell);
  auto* body = shell->body();
  body->addWidget(textLabel(QStringLiteral("Profile PIN"), kCardTitle, theme::kNavy, shell));
  _note = textLabel(QString(), theme::text::kCaption, theme::kBlackMedium, shell);
  _note->setObjectName(QStringLiteral("pin-note"));
  showNote();
  body->addWidget(_note);
  // The order has to match the row indexes Current, Next and Confirm, by which change() and
  // remove() read _rows.
  const std::array<QString, 3> labels{QStringLiteral("Current PIN"), QStringLiteral("New PIN"),
                                      QStringLiteral("Confirm PIN")};
  for (int i = 0; i < 3; ++i) {
    body->addWidget(textLabel(labels[i], theme::text::kPanelHeading, theme::kNavy, shell));
    _rows[i] = new PinBoxes(false, shell);
    body->addWidget(_rows[i], 0, Qt::AlignLeft);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  _change = outlinedSubmit(QStringLiteral("change-pin"), QStringLiteral("Change PIN"), theme::kNavy, shell);
  _remove = outlinedSubmit(QStringLiteral("remove-pin"), QStringLiteral("Remove PIN"), theme::kRed, shell);
  buttons->addWidget(_change, 1);
  buttons->addWidget(_remove, 1);
  body->addLayout(buttons);
  connect(_change, &BusyButton::triggered, this, [this] { change(); });
  connect(_remove, &BusyButton::triggered, this, [this] { remove(); });
}

// The wording follows _pinRemoved, which finish() sets after each success, and then pinSetAt:
// without a date the note ends after its first sentence.
void ProfilePinCard::showNote() {
  if (_pinRemoved) {
    _note->setText(QStringLiteral("This profile has no PIN."));
    return;
  }
  QString line = QStringLiteral("A PIN protects this profile.");
  if (_card.profile.pinSetAt) {
    line += QStringLiteral(" PIN last changed ") + format::shortDate(_card.profile.pinSetAt) + u'.';
  }
  _note->setText(line);
}

// Either request locks both buttons, but only the one that started it shows a ring:
// setRunning(true, false) spins "Change PIN" and locks "Remove PIN" too. finish() passes two
// falses to free them.
void ProfilePinCard::setRunning(bool changing, bool removing) {
  _changing = changing;
  _removing = removing;
  const bool running = changing || removing;
  _change->setLoading(changing);
  _remove->setLoading(removing);
  _change->setPressDisabled(running);
  _remove->setPressDisabled(running);
}

void ProfilePinCard::change() {
  if (_changing || _removing) return;
  const QString current = _rows[Current]->value();
  const QString next = _rows[Next]->value();
  const QString confirm = _rows[Confirm]->value();
  // Length is tested before equality, so three empty rows, though equal, ask for digits. 1234
  // against 1235 passes this test and stops at the next. At both returns nothing has been sent and
  // no button is locked.
  if (current.size() != 4 || next.size() != 4 || confirm.size() != 4) {
    toast(QStringLiteral("Enter all three 4-digit PINs."), CustomSnackBarType::danger());
    return;
  }
  if (next != confirm) {
    toast(QStringLiteral("New PIN and confirmation don't match."), CustomSnackBarType::danger());
    return;
  }
  setRunning(true, false);
  // The new PIN goes first and the current one last, whereas removePin() takes the current one
  // first. Both are plain strings, so the compiler would not notice a swap.
  auto task = _profiles.setPin(next, _card.profile.id, current);
  finish(std::move(task), false);
}

void ProfilePinCard::remove() {
  if (_changing || _removing) return;
  const QString current = _rows[Current]->value();
  if (current.size() != 4) {
    toast(QStringLiteral("Enter your current PIN to remove the lock."), CustomSnackBarType::danger());
    return;
  }
  // open() does not block: remove() returns at once and the removal starts, if at all, from the
  // dialog's callback. The card is reached there through this pointer.
  QPointer<ProfilePinCard> self = this;
  auto* dialog = new DeleteDialog(
      QStringLiteral("Remove PIN?"),
      QStringLiteral(
          "Anyone with access to this device will be able to open the profile without entering a PIN."),
      [self](QDialog* d) {
        d->accept();
        // The digits are read again now: only the boxes hold them meanwhile.
        if (self) self->startRemoval(self->_rows[Current]->value());
      },
      this);
  dialog->setObjectName(QStringLiteral("remove-pin-dialog"));
  dialog->deleteButton()->setText(QStringLiteral("Remove PIN"));
  // Without this, each press of "Remove PIN" would leave a closed dialog behind as a child of the
  // card.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void ProfilePinCard::startRemoval(QString currentPin) {
  // Repeats the tests of remove(), because time has passed while the dialog was open and the
  // digits were read anew. A failed test here ends the removal without a message.
  if (_changing || _removing || currentPin.size() != 4) return;
  setRunning(false, true);
  auto task = _profiles.removePin(std::move(currentPin), _card.profile.id);
  finish(std::move(task), true);
}

// The common end of a change and a removal: waits for the reply, frees the buttons, then updates
// the note or shows the server's reason. The task is moved into a coroutine parameter, so it lives
// on in the frame after this call returns. On failure the digits stay in the boxes for another
// try.
void ProfilePinCard::finish(QCoro::Task<ResultError<bool>> task, bool removal) {
  [](QPointer<ProfilePinCard> self, QCoro::Task<ResultError<bool>> pending,
     bool removal) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self) co_return;
    self->setRunning(false, false);
    if (result.succeeded()) {
      self->clearAll();
      // The note follows what the server now holds: no PIN, or one set today.
      self->_pinRemoved = removal;
      // The date comes from Clock, not from the reply. A removal leaves the old date in place,
      // which showNote() does not read while _pinRemoved is true.
      if (!removal) self->_card.profile.pinSetAt = json::fromQDateTime(Clock::current());
      self->showNote();
      self->toast(removal ? QStringLiteral("PIN removed.") : QStringLiteral("PIN updated."),
                  CustomSnackBarType::success(), QStringLiteral("Success"));
    } else {
      // The server says why (a wrong current PIN); the title is the model's.
      const ErrorModel error = result.error().withReplyMessage();
      self->toast(error.message.value_or(QString()), CustomSnackBarType::danger(),
                  error.title.value_or(QString()));
    }
  }(this, std::move(task), removal);
}

void ProfilePinCard::clearAll() {
  // Has to be read before the rows are cleared. It is null when no widget of the application has
  // the focus, and then nothing is restored.
  QWidget* focused = QApplication::focusWidget();
  for (PinBoxes* row : _rows) row->clear();
  // The boxes' own clearing moves the focus; the card leaves it where it was.
  if (focused) focused->setFocus();
}

void ProfilePinCard::toast(const QString& message, const CustomSnackBarType& type, const QString& title) {
  // The qualifier is needed: inside the class, plain toast would name this method and hide the
  // free function. An empty title, as from an error model without one, becomes "Notice".
  student::toast(this, title.isEmpty() ? QStringLiteral("Notice") : title, message, type);
}

// --- StudentAccountDetails --------------------------------------------------

StudentAccountDetails::StudentAccountDetails(StudentContext context, std::optional<ProfileCard> card,
                                             QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _card(std::move(card)),
      _panel(new SubscriptionPanelFlow(this)) {
  setObjectName(QStringLiteral("profile"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  // The header and the content have to be built before showPanel() runs: it and layoutForWidth()
  // use _header, _panelBox, _content and _accountCards without a null test.
  page->addWidget(buildHeader());

  auto* ground = new TiledBackground(TiledBackground::kLightOpacity, this);
  page->addWidget(ground, 1);
  auto* groundLayout = new QVBoxLayout(ground);
  groundLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = clearScrollArea(ground);
  scroll->setObjectName(QStringLiteral("account-scroll"));
  groundLayout->addWidget(scroll);

  scroll->setWidget(buildContent());

  // Connected before setProfile(), so a change it signals at once is not missed. The direct
  // showPanel() call covers the state before the first signal.
  connect(_panel, &SubscriptionPanelFlow::changed, this, &StudentAccountDetails::showPanel);
  // Only a failed receipt gives a message; a saved one passes in silence.
  connect(_panel, &SubscriptionPanelFlow::receiptDone, this, [this](bool saved, const QString& message) {
    if (!saved) SnackBar::showPlain(this, message);
  });
  showPanel();
  _panel->setProfile(_card ? std::optional<QString>(_card->profile.id) : std::nullopt);
}

// "Home", and "Renew" where the card offers a renewal.
QWidget* StudentAccountDetails::buildHeader() {
  // The two handlers work on copies and hold no pointer to this page.
  const StudentContext ctx = _context;
  const std::optional<ProfileCard> shownCard = _card;
  auto onHome = [ctx, shownCard] {
    if (shownCard) {
      // The student home takes the ProfileCard as its typed argument; with no card to pass, "Home"
      // leads to the profile chooser instead.
      ctx.go(QStringLiteral("/student-home"), *shownCard);
    } else {
      ctx.go(QStringLiteral("/"));
    }
  };
  std::function<void()> onRenew;
  // onRenew stays an empty function when no renewal is offered. Its handler dereferences shownCard
  // untested, so it relies on offersRenewal() being true only when there is a card.
  if (StudentPageHeader::offersRenewal(_card)) {
    onRenew = [ctx, shownCard] { ctx.pushNamed(QStringLiteral("payment"), shownCard->profile.id); };
  }
  _header = new StudentPageHeader(_context, _card, onHome, onRenew, this);
  return _header;
}

// The page's column inside the scroll area: the heading, the subscription
// panel, the account cards and the profile's PIN card.
QWidget* StudentAccountDetails::buildContent() {
  // Made without a parent, since QScrollArea::setWidget() in the constructor takes ownership.
  auto* holder = new QWidget;
  holder->setStyleSheet(theme::fillSheet(theme::kTransparent));
  auto* centring = new QHBoxLayout(holder);
  centring->setContentsMargins(16, 16, 16, 16);
  _content = new QWidget(holder);
  // Past this width the column stops growing and sits centred in the room left over.
  _content->setMaximumWidth(kMaxContentWidth);
  _content->installEventFilter(this);
  centring->addWidget(_content);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(textLabel(QStringLiteral("My Profile"), kPageHeading, theme::kNavy, _content));

  // This box lasts as long as the page, while showPanel() replaces what is in it, so the panel
  // keeps its place in the column and can be hidden whole.
  _panelBox = new QWidget(_content);
  _panelBox->setObjectName(QStringLiteral("subscription-panel"));
  auto* panelLayout = new QVBoxLayout(_panelBox);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_panelBox);

  column->addLayout(buildAccountCards());

  // Without a profile there is no PIN card, which is why layoutForWidth() tests _pinCard. The
  // stretch beside the card holds it at the left when it takes only half the row.
  if (_card) {
    _pinRow = new QWidget(_content);
    auto* pinLayout = new QHBoxLayout(_pinRow);
    pinLayout->setContentsMargins(0, 0, 0, 0);
    _pinCard = new ProfilePinCard(*_card, _pinRow);
    pinLayout->addWidget(_pinCard);
    pinLayout->addStretch(1);
    column->addWidget(_pinRow);
  }
  column->addStretch(1);
  return holder;
}

// "My profile" and "Change password", side by side while there is room.
QBoxLayout* StudentAccountDetails::buildAccountCards() {
  // The layout has no parent until buildContent() adds it to the column, so the cards are given
  // _content as parent themselves. Their equal stretch of 1 shares the row evenly.
  _accountCards = new QBoxLayout(QBoxLayout::LeftToRight);
  _accountCards->setSpacing(24);
  const QPointer<AuthProvider> auth = _context.auth;
  const std::optional<User> user = auth ? auth->user() : std::nullopt;
  _accountCards->addWidget(
      accountCard(QStringLiteral("My profile"), new StudentProfileForm(auth, user, _content), _content), 1);
  _accountCards->addWidget(
      accountCard(QStringLiteral("Change password"), new StudentPasswordForm(_context, _content), _content),
      1);
  return _accountCards;
}

// Rebuilds the panel from the flow's current state. It is hidden with no card, or with nothing
// shown and nothing loading; it holds a ring alone while the first load runs; otherwise it holds
// the cells and the receipt button, which stay up during a later load.
void StudentAccountDetails::showPanel() {
  auto* layout = static_cast<QVBoxLayout*>(_panelBox->layout());
  // takeAt() passes the layout item to the caller, who has to delete it. That does not delete the
  // widget, which is handed to _replaced.
  while (QLayoutItem* item = layout->takeAt(0)) {
    _replaced.retire(item->widget());
    delete item;
  }
  // The old cell layout belongs to the shell just retired. Without this reset, the early returns
  // below would leave layoutForWidth() holding a pointer to it.
  _panelCells = nullptr;
  const auto& shown = _panel->shown();
  if (!_card || (!shown && !_panel->loading())) {
    _panelBox->setVisible(false);
    return;
  }
  _panelBox->setVisible(true);
  auto* shell = new CardShell(16, _panelBox);
  layout->addWidget(shell);
  if (!shown) {
    auto* spinner = loadingRing(QStringLiteral("panel-loading"), shell);
    shell->body()->addWidget(spinner, 0, Qt::AlignCenter);
    return;
  }
  auto* cells = new QWidget(shell);
  _panelCells = new QBoxLayout(QBoxLayout::LeftToRight, cells);
  _panelCells->setContentsMargins(0, 0, 0, 0);
  _panelCells->setSpacing(12);
  // Decides both the header's days and the payment cell: "active" gives "Paid" in green, and any
  // other status, "expired" for one, gives "Pending" in red.
  const bool active = shown->status == QStringLiteral("active");
  // The card was read before this page; the list is the server's word now (a
  // payment made since shows here first).
  if (active && shown->endDate) _header->showDays(daysToGo(shown->endDate, Clock::current()));
  _panelCells->addWidget(summaryCell(QStringLiteral("plan"), QStringLiteral("Subscription"),
                                     shown->displayItemName(), kBlack87, cells),
                         1);
  _panelCells->addWidget(summaryCell(QStringLiteral("status"), QStringLiteral("Subscription status"),
                                     format::titleCase(shown->status), statusColor(shown->status), cells),
                         1);
  _panelCells->addWidget(summaryCell(QStringLiteral("payment"), QStringLiteral("Payment status"),
                                     active ? QStringLiteral("Paid") : QStringLiteral("Pending"),
                                     active ? theme::kPaidGreen : theme::kRed, cells),
                         1);
  _panelCells->addWidget(summaryCell(QStringLiteral("expiry"), QStringLiteral("Expiry date"),
                                     format::shortDate(shown->endDate), kBlack87, cells),
                         1);
  shell->body()->addWidget(cells);
  auto* receipt = new ActionButton(QStringLiteral("Download receipt"), theme::kNavy, theme::kWhite, 40,
                                   theme::text::kButton.pixelSize, shell);
  receipt->setObjectName(QStringLiteral("download-receipt"));
  receipt->setMinimumWidth(200);
  receipt->setRingInPlace(kReceiptRing);
  // The button is new after each rebuild, so its state is taken from the flow; a download under
  // way keeps its ring.
  setBusy(receipt, _panel->downloading());
  connect(receipt, &BusyButton::triggered, _panel, &SubscriptionPanelFlow::downloadReceipt);
  shell->body()->addWidget(receipt, 0, Qt::AlignCenter);
  // New cells start side by side whatever the width, and a rebuild need not resize _content, so
  // the direction is set here.
  layoutForWidth();
}

// Below kWideBody the account cards are stacked; the panel's cells go by the width of their own
// box. In the wide form the PIN card is fixed at one account card's width: if a body of 1000
// counts as wide, (1000 - 24) / 2 = 488. That 24 has to equal the spacing set in
// buildAccountCards(). In the narrow form both limits are lifted.
void StudentAccountDetails::layoutForWidth() {
  const int body = _content->width();
  const bool wide = body >= kWideBody;
  _accountCards->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  if (_pinCard) {
    _pinCard->setMinimumWidth(wide ? (body - 24) / 2 : 0);
    _pinCard->setMaximumWidth(wide ? (body - 24) / 2 : QWIDGETSIZE_MAX);
  }
  if (_panelCells) {
    _panelCells->setDirection(_panelBox->width() >= kWidePanel ? QBoxLayout::LeftToRight
                                                               : QBoxLayout::TopToBottom);
  }
}

bool StudentAccountDetails::eventFilter(QObject* watched, QEvent* event) {
  // The width rules follow the body's own width, known only once it is laid out.
  if (watched == _content && event->type() == QEvent::Resize) layoutForWidth();
  // The event is passed on, since returning true would keep _content from handling its own resize.
  return QWidget::eventFilter(watched, event);
}

}  // namespace ovk::student
