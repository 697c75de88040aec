/*
 * Builds the account page: the school's subscription at the top, and below it one form for the
 * profile and one for the password. The page fills its labels and the receipt button in sync(),
 * which reads the signed-in user afresh and is called again whenever a plan name arrives or a
 * download starts or ends. Each form checks its fields first, sends one request at a time and
 * feeds the server's field messages back into the same checks. Replies may arrive after a widget
 * is gone, so the code that runs then reaches widgets through QPointer. Messages that must outlast
 * a form are shown on its window.
 */
#include "ui/admin/setting/account_details.h"

#include "core/admin/flows/plan_name.h"
#include "core/models/school.h"
#include "core/models/subscription.h"
#include "core/platform/clock/clock.h"
#include "core/platform/files/desktop_files.h"
#include "core/providers/auth_provider.h"
#include "core/services/auth_service.h"
#include "core/services/session_access.h"
#include "core/services/subscription_api.h"
#include "core/session/app_sign_in_session.h"
#include "core/session/sign_out.h"
#include "core/shared/flows/password_change_flow.h"
#include "core/shared/form/validators.h"
#include "core/shared/helpers/days_to_go.h"
#include "ui/admin/components/main_screen.h"
#include "ui/shared/components/buttons/action_button.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/form/ui/form.h"

#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk::admin {

namespace {

const QString kDash = QStringLiteral("—");
// These texts are the headings, the keys of _values and part of the value labels' object names.
// sync() picks them by position, so a change of order here must be made there too.
const QStringList kColumns{QStringLiteral("School Name"), QStringLiteral("School Code"),
                           QStringLiteral("Subscription Plan"), QStringLiteral("Subscription Status"),
                           QStringLiteral("Expiry Date")};

QLabel* label(const QString& text, const theme::TextStyle& style, QRgb color) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);  // server texts are never markup
  l->setFont(theme::font(style));
  l->setStyleSheet(theme::textSheet(color));
  return l;
}

QFrame* box(const QString& name, int border) {
  auto* frame = new QFrame;
  frame->setObjectName(name);
  // The selector names this one frame. QLabel is itself a QFrame, so a bare QFrame rule would draw
  // the border around each label inside as well.
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: %2px solid %3; border-radius: 8px; }")
                           .arg(name)
                           .arg(border)
                           .arg(theme::css(theme::kNavy)));
  return frame;
}

// A plain one-line message.
void plainSnack(QWidget* host, const QString& text, std::chrono::seconds duration = std::chrono::seconds(4)) {
  SnackBar::showPlain(host, text, duration);
}

OutlinedActionButton* formButton(const QString& text) {
  auto* b = new OutlinedActionButton(text, theme::kNavy, 1, theme::kNavy, 35, 16);
  b->setMinimumWidth(180);
  return b;
}

// The width of a form whose fields show their labels whole, and typed text
// `shown` average characters long.
int fieldsWidth(const QList<FormInput*>& fields, int shown = 0) {
  // The widest field decides. If a field needs 60 around its text, its label is 110 wide and an
  // average character 7, then 20 shown characters give 60 + max(110, 140) = 200. With `shown` at 0
  // only the label counts, 170.
  int widest = 0;
  for (const FormInput* f : fields) {
    const QFontMetrics metrics(f->lineEdit()->font());
    // The field's mark, icons and gaps around its text, and the text's own
    // margins and cursor.
    const int around = f->sizeHint().width() - f->lineEdit()->sizeHint().width() + 5;
    widest = std::max(
        widest, around + std::max(metrics.horizontalAdvance(f->label()), metrics.averageCharWidth() * shown));
  }
  return widest;
}

Validator email() {
  return [](const QString& value) -> std::optional<QString> {
    static const QRegularExpression kEmail(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    if (kEmail.match(value.trimmed()).hasMatch()) return std::nullopt;
    return QStringLiteral("This field requires a valid email address.");
  };
}

}  // namespace

AdminAccountDetails::AdminAccountDetails(AdminContext context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("admin-account-details"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(10, 0, 10, 0);
  column->setSpacing(16);
  column->addWidget(label(QStringLiteral("Profile Info"), theme::text::kLead, theme::kNavy));
  column->addWidget(profileInfo());
  column->addLayout(formsRow());
  column->addStretch(1);

  // A long school name or names one above the other in a narrow window
  // make the page taller than the window: it scrolls.
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // On the page's white.
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(adminPage(QStringLiteral("Account Details"), scroll, _context));
  // Comes last because it writes to the value labels and the receipt button, which profileInfo()
  // creates.
  sync();
}

// The subscription's five columns over "Download Receipt" and "Renew Subscription".
QFrame* AdminAccountDetails::profileInfo() {
  QFrame* info = box(QStringLiteral("account-info"), 2);
  auto* infoLayout = new QVBoxLayout(info);
  auto* grid = new QGridLayout;
  // Narrow windows wrap a column's label and value onto more lines, so the
  // five columns keep equal widths and show their texts whole.
  for (int i = 0; i < kColumns.size(); ++i) {
    QLabel* title = label(kColumns[i], theme::text::kBody, theme::kLabelGrey);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(title, 0, i);
    QLabel* value = label(QString(), theme::text::kList, theme::kNavy);
    value->setObjectName(QStringLiteral("value-") + kColumns[i]);
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, 1, i);
    grid->setColumnStretch(i, 1);
    // sync() uses the label found under each key without a null check, so every entry of kColumns
    // needs its label here.
    _values.insert(kColumns[i], value);
  }
  infoLayout->addLayout(grid);
  _receipt = new ActionButton(QStringLiteral("Download Receipt"), theme::kNavy, theme::kWhite, 28, 14);
  _receipt->setFixedWidth(160);
  connect(_receipt, &BusyButton::triggered, this, &AdminAccountDetails::downloadReceipt);
  // The school subscription screen is reached from here.
  auto* renew = new ActionButton(QStringLiteral("Renew Subscription"), theme::kGreen, theme::kWhite, 28, 14);
  renew->setObjectName(QStringLiteral("renew-subscription"));
  renew->setFixedWidth(160);
  // A guarded copy: if the router is destroyed before this page, a click does nothing.
  QPointer<router::Router> router = _context.router;
  connect(renew, &BusyButton::triggered, this, [router] {
    if (router) router->go(QStringLiteral("/payment"));
  });
  auto* actions = new QHBoxLayout;
  actions->addWidget(_receipt);
  actions->addWidget(renew);
  actions->addStretch(1);
  infoLayout->addLayout(actions);
  return info;
}

// The profile form and the password form side by side.
QHBoxLayout* AdminAccountDetails::formsRow() {
  auto* forms = new QHBoxLayout;
  forms->setSpacing(20);
  // Each form keeps to the top of its box: one growing with a long message
  // moves nothing of the other.
  QFrame* profileBox = box(QStringLiteral("profile-box"), 1);
  (new QVBoxLayout(profileBox))->addWidget(new AdminProfileForm(_context), 0, Qt::AlignTop);
  QFrame* passwordBox = box(QStringLiteral("password-box"), 1);
  (new QVBoxLayout(passwordBox))->addWidget(new AdminPasswordForm(_context), 0, Qt::AlignTop);
  // Shares that, in a narrow window, leave each form just wide enough for
  // the profile's names side by side and the password hints beside three
  // marks.
  forms->addWidget(profileBox, 7);
  // With shares of 7 and 8, a width of 750 splits into 350 and 400, unless a box's own minimum or
  // maximum width steps in.
  forms->addWidget(passwordBox, 8);
  forms->addStretch(0);  // takes what the boxes leave at their widest
  return forms;
}

std::optional<QString> AdminAccountDetails::columnValue(const QString& name) const {
  QLabel* value = _values.value(name);
  // An unknown column and a hidden one both give nullopt. isHidden() is true only for a label
  // hidden on its own account, so the answer is also right before the page itself has been shown.
  if (!value || value->isHidden()) return std::nullopt;
  return value->text();
}

QColor AdminAccountDetails::columnColor(const QString& name) const {
  // Reads the colour that sync() stores as a property beside the style sheet, since the sheet's
  // text is no handy source for it. An unknown column gives an invalid colour.
  QLabel* value = _values.value(name);
  return value ? value->property("color").value<QColor>() : QColor();
}

void AdminAccountDetails::sync() {
  // The school and subscription pointers below point into what this local copy of the user holds,
  // so it has to stay in scope to the end of the method. Each step allows for a missing part: no
  // auth, no user, no school or no subscription.
  const std::optional<User> user = _context.auth ? _context.auth->user() : std::nullopt;
  const School* school = user && user->school ? user->school.get() : nullptr;
  const Subscription* subscription = school && school->subscription ? school->subscription.get() : nullptr;
  // No text hides the value label, while its heading stays. A dash is different: the label is
  // shown and says that the value is missing.
  const auto set = [this](const QString& name, std::optional<QString> text, QRgb color = theme::kNavy) {
    QLabel* value = _values.value(name);
    value->setVisible(text.has_value());
    value->setText(text.value_or(QString()));
    value->setStyleSheet(theme::textSheet(color));
    value->setProperty("color", theme::color(color));
  };
  set(kColumns[0], subscription ? std::optional(school->name.value_or(kDash)) : std::nullopt);
  set(kColumns[1], school && school->code ? *school->code : kDash);
  // An empty plan name counts as a missing one. The name that showEvent() fetched then takes its
  // place, and the dash stands in until that has arrived.
  const QString ownPlan = subscription && subscription->subscriptionPlan
                              ? subscription->subscriptionPlan->name.value_or(QString())
                              : QString();
  set(kColumns[2], !ownPlan.isEmpty() ? ownPlan : _planName.value_or(kDash));
  if (subscription) {
    // Three states are green, and any other text, such as "expired", is red. A missing state is
    // grey and shows the dash, and without a subscription the value is hidden altogether.
    const std::optional<QString> state = subscription->state;
    const QRgb color = !state ? theme::kAdminBarGrey
                       : (*state == QLatin1String("paid") || *state == QLatin1String("active") ||
                          *state == QLatin1String("true"))
                           ? theme::kGreen
                           : theme::kRed;
    set(kColumns[3], state.value_or(kDash), color);
  } else {
    set(kColumns[3], std::nullopt);
  }
  set(kColumns[4],
      school
          ? std::optional(QStringLiteral("%1 Days to Go").arg(daysToGo(schoolExpiry(user), Clock::current())))
          : std::nullopt);
  // During a download the button takes no press but stays enabled; it is disabled and dimmed only
  // when there is no subscription.
  _receipt->setLoading(_downloading);
  _receipt->setPressDisabled(_downloading || !subscription);
  _receipt->setEnabled(subscription != nullptr);
  // Without a subscription there is no receipt: the button looks as inert as it is.
  _receipt->setDimmed(subscription == nullptr);
}

void AdminAccountDetails::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it reappears, and the plan is to be looked up only once.
  // The flag is set before the user is checked, so a page first shown without a subscription does
  // not look later either.
  if (_started) return;
  _started = true;
  const std::optional<User> user = _context.auth ? _context.auth->user() : std::nullopt;
  if (!user || !user->school || !user->school->subscription) return;
  QPointer<AdminAccountDetails> self = this;
  // The lambda captures nothing and takes its values as parameters, because parameters are copied
  // into the coroutine's frame. Captures would live in the lambda object, which is gone at the end
  // of this statement, while the coroutine is still waiting.
  [](QPointer<AdminAccountDetails> page, Subscription subscription) -> QCoro::Task<void> {
    const std::optional<QString> name = co_await hydratePlan(std::move(subscription));
    // Without a name the page keeps what it shows already.
    if (!page || !name) co_return;
    page->_planName = name;
    page->sync();
  }(self, *user->school->subscription);
}

void AdminAccountDetails::downloadReceipt() {
  // One download at a time: the flag is set before the request and cleared when its reply is in,
  // and sync() shows it on the button.
  if (_downloading) return;
  const std::optional<User> user = _context.auth ? _context.auth->user() : std::nullopt;
  if (!user || !user->school || !user->school->subscription) return;
  const Subscription subscription = *user->school->subscription;
  const QString id = subscription.identifier();
  // The request is made by id, so without one it stops here, before the button starts to show a
  // download.
  if (id.isEmpty()) {
    plainSnack(this, QStringLiteral("No subscription id available — cannot fetch receipt."));
    return;
  }
  _downloading = true;
  sync();
  // A slug "gold" gives "OVK-receipt-gold.pdf"; without a slug, the id 12 gives
  // "OVK-receipt-12.pdf".
  const QString name =
      QStringLiteral("OVK-receipt-") + subscription.slug.value_or(id) + QStringLiteral(".pdf");
  QPointer<AdminAccountDetails> self = this;
  [](QPointer<AdminAccountDetails> page, QString id, QString name) -> QCoro::Task<void> {
    SubscriptionApi api;
    const QString text = co_await api.downloadReceipt(id, name);
    if (!page) co_return;
    // Cleared before the outcome is looked at, so the button is free again after a failure as well
    // as after a success.
    page->_downloading = false;
    page->sync();
    // One string carries both outcomes. If it names an existing file, it is the saved receipt; any
    // other text is shown as the error message, and an empty one is replaced by a general message.
    if (!text.isEmpty() && QFileInfo(text).isFile()) {
      page->showDownloadSuccessDialog(text);
    } else {
      plainSnack(page, text.isEmpty() ? QStringLiteral("Download failed.") : text);
    }
  }(self, id, name);
}

void AdminAccountDetails::showDownloadSuccessDialog(const QString& path) {
  // A popup: a click outside closes it, as it does for the download dialogs.
  auto* dialog = new QDialog(this, Qt::Popup | Qt::FramelessWindowHint);
  dialog->setObjectName(QStringLiteral("download-complete"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Download Complete"));
  // Without a window frame, a thin border sets it off from the page.
  dialog->setStyleSheet(theme::dialogSheet() +
                        QStringLiteral(" QDialog { border: 1px solid %1; }").arg(theme::css(theme::kNavy)));
  auto* column = new QVBoxLayout(dialog);
  column->addWidget(label(QStringLiteral("Download Complete"), theme::text::kConfirmTitle, theme::kNavy));
  column->addWidget(label(
      QStringLiteral("The file was downloaded successfully. Do you want to open it or the file location?"),
      theme::text::kDialogBody, theme::kBlack));
  // Laid out by hand: a button box orders the actions by the platform's habits.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* folder = new QPushButton(QStringLiteral("Open File Location "));
  auto* view = new QPushButton(QStringLiteral("View Receipt"));
  for (QPushButton* b : {folder, view}) {
    b->setStyleSheet(theme::textButtonSheet(theme::kNavy, theme::kNavyPress));
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
  // The failure message appears after the dialog has closed, so it needs the window beneath as its
  // host, guarded in case that is gone by then.
  QPointer<QWidget> host = window();
  connect(folder, &QPushButton::clicked, dialog, [dialog, path] {
    AppEnv::get<DesktopFiles>().openFolder(QFileInfo(path).absolutePath());
    dialog->close();
  });
  connect(view, &QPushButton::clicked, dialog, [dialog, path, host] {
    const bool opened = AppEnv::get<DesktopFiles>().openWithAssociatedApp(path);
    // Closing does not destroy the dialog at once: WA_DeleteOnClose defers the deletion to the
    // event loop, so the values captured here can still be read below.
    dialog->close();
    if (!opened && host)
      plainSnack(host, QStringLiteral("Failed to open file: ") +
                           QStringLiteral("no application would open ") + QFileInfo(path).fileName());
  });
  // The size must be final before the dialog is centred by it. With the window's centre at (800,
  // 500) on the screen and a dialog of 400 by 200, whose own centre is (199, 99), its corner goes
  // to (601, 401).
  dialog->adjustSize();
  const QWidget* over = window();
  dialog->move(over->mapToGlobal(over->rect().center()) - dialog->rect().center());
  dialog->show();
}

// ---- Profile form ----

AdminProfileForm::AdminProfileForm(AdminContext context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)), _form(new Form(this, &_errors)) {
  setObjectName(QStringLiteral("admin-update-profile"));
  setMaximumWidth(450);
  const std::optional<User> user = _context.auth ? _context.auth->user() : std::nullopt;
  // Fields are appended in the order of the calls: first name, last name, e-mail, phone. submit()
  // and resizeEvent() find them by that position, so a new field belongs at the end.
  const auto make = [this](const QString& name, const QString& value, std::vector<Validator> checks,
                           const QString& key) {
    FormInput::Options o;
    o.label = name;
    o.maxLength = 100;
    auto* f = new FormInput(o);
    f->setText(value);
    _form->add(f, std::move(checks), key);
    _fields << f;
    return f;
  };
  using namespace validators;
  FormInput* first =
      make(QStringLiteral("First Name"), user ? user->firstName.value_or(QString()) : QString(), {required()},
           QStringLiteral("first_name"));
  FormInput* last = make(QStringLiteral("Last Name"), user ? user->lastName.value_or(QString()) : QString(),
                         {required()}, QStringLiteral("last_name"));
  // The request says "email_address"; the server may answer under "email".
  FormInput* mail =
      make(QStringLiteral("Email Address"), user ? user->email.value_or(QString()) : QString(),
           {required(), email(), server(&_errors, QStringLiteral("email_address"))}, QStringLiteral("email"));
  // The form knows this field by the key "email" alone, so the message under the second key has to
  // be cleared by hand, or it would stay after the user returns to the field.
  connect(mail, &FormField::tapped, this, [this] { _errors.clear(QStringLiteral("email_address")); });
  FormInput* phone =
      make(QStringLiteral("Phone Number"), user ? user->phoneNo.value_or(QString()) : QString(), {required()},
           QStringLiteral("phone_number"));
  _submit = formButton(QStringLiteral("Update Profile"));
  connect(_submit, &BusyButton::triggered, this, &AdminProfileForm::submit);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);  // the box around the form gives the room
  column->addWidget(label(QStringLiteral("Update Profile"), theme::text::kPanelHeading, theme::kNavy));
  _names = new QBoxLayout(QBoxLayout::LeftToRight);
  // At the top of the row: a long message under one name leaves the other
  // in line.
  _names->addWidget(first, 0, Qt::AlignTop);
  _names->addWidget(last, 0, Qt::AlignTop);
  column->addLayout(_names);
  column->addWidget(mail);
  column->addWidget(phone);
  column->addWidget(_submit, 0, Qt::AlignHCenter);
  // Computed for a single column of fields: one name above the other still fits at this width.
  setMinimumWidth(fieldsWidth(_fields, kNameShown));
}

void AdminProfileForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Side by side while each shows a long name whole, else one above the
  // other: a narrow field would scroll a name out of view.
  const int perName = fieldsWidth({_fields[0], _fields[1]}, kNameShown);
  // If a name needs 210 and the gap is 6, the names stand side by side from a width of 426 and are
  // stacked below it.
  _names->setDirection(width() >= 2 * perName + _names->spacing() ? QBoxLayout::LeftToRight
                                                                  : QBoxLayout::TopToBottom);
}

FormInput* AdminProfileForm::field(const QString& name) const {
  for (FormInput* f : _fields)
    if (f->label() == name) return f;
  return nullptr;
}

void AdminProfileForm::submit() {
  // _busy comes first, so that a second press during a request neither checks the fields again nor
  // sends anything.
  if (_busy || !_form->validate()) return;
  _busy = true;
  _submit->setLoading(true);
  const json::Json body{{"first_name", _fields[0]->text().toStdString()},
                        {"last_name", _fields[1]->text().toStdString()},
                        {"email_address", _fields[2]->text().toStdString()},
                        {"phone_number", _fields[3]->text().toStdString()}};
  QPointer<AdminProfileForm> self = this;
  // Storing the user makes the app start again; the window's host stays.
  QPointer<QWidget> host = window();
  QPointer<AuthProvider> auth = _context.auth;
  // Everything the coroutine needs after its waits is passed as a parameter and so kept in its
  // frame; the form, the window and the auth provider may each be gone by then.
  [](QPointer<AdminProfileForm> form, QPointer<QWidget> host, QPointer<AuthProvider> auth,
     QString body) -> QCoro::Task<void> {
    AuthService service;
    const ResultError<bool> result = co_await service.updateProfile(body);
    // Done before the branches below, so that each outcome leaves the form ready for another try.
    if (form) {
      form->_busy = false;
      form->_submit->setLoading(false);
    }
    if (result.succeeded()) {
      AuthService refresher;
      // The update reports only success or failure, so the user is fetched in a second request. If
      // that one fails, the stored user stays as it was and the success message is still shown,
      // because the update itself went through.
      const ResultError<User> user = co_await refresher.refreshAuthUser();
      if (user.succeeded() && auth) auth->setUser(user.value());
      // From here on only the window is used, since the form may not have survived setUser().
      if (!host) co_return;
      SnackBar::hideCurrent(host);
      SnackBar::show(host, QStringLiteral("Success"), QStringLiteral("Profile updated."),
                     CustomSnackBarType::success(), std::chrono::seconds(6));
      co_return;
    }
    if (!form) co_return;
    if (result.error().code == 422) {
      const json::Json* errors = result.error().errorsJson();
      // The server's messages replace the earlier ones, and a reply without a readable body clears
      // them. Validating again makes the fields' checks pick up the new messages.
      form->_errors = errors ? LaravelErrors::fromBody(*errors) : LaravelErrors();
      form->_form->validate();
      // "email_address" is shown by the e-mail field's own check.
      LaravelErrors rest = form->_errors;
      // Removed from a copy: the e-mail field still needs the message in _errors itself. What
      // remains without a field to show it goes into the snack bar.
      rest.clear(QStringLiteral("email_address"));
      if (const auto other = unclaimedServerMessage(rest, {form->_form}); other) {
        SnackBar::hideCurrent(form);
        SnackBar::show(form, result.error().title.value_or(QString()), *other, CustomSnackBarType::danger(),
                       std::chrono::seconds(10));
      }
      co_return;
    }
    // Errors other than 422 belong to no field, so they are shown for the form as a whole.
    SnackBar::hideCurrent(form);
    SnackBar::showError(form, result.error(), std::chrono::seconds(20));
  }(self, host, auth, QString::fromStdString(body.dump()));
}

// ---- Password form ----

AdminPasswordForm::AdminPasswordForm(AdminContext context, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _change(new PasswordChangeFlow(std::make_shared<AppSignInSession>(_context.auth.data()), this)),
      _form(new Form(this, &_errors)) {
  setObjectName(QStringLiteral("admin-password-reset"));
  setMaximumWidth(450);
  using namespace validators;
  // As in the profile form, the order of the calls is the order in _fields, by which submit()
  // hands over current, new and repeated password.
  const auto make = [this](const QString& name, std::vector<Validator> checks, const QString& key) {
    auto* f = PasswordInput::labelledAbove(name);
    _form->add(f, std::move(checks), key);
    _fields << f;
    return f;
  };
  make(QStringLiteral("Current Password"), {required(), minLength(8)}, QStringLiteral("current_password"));
  PasswordInput* fresh =
      make(QStringLiteral("New Password"), {required(), minLength(8)}, QStringLiteral("new_password"));
  // The comparison gets a function and not a text, so it reads the new password as it stands at
  // each check. A text taken here would be the empty one from construction.
  make(QStringLiteral("Confirm Password"),
       {required(), equalTo([fresh] { return fresh->text(); }, kMustMatchPassword)}, QString());
  _submit = formButton(QStringLiteral("Change Password"));
  connect(_submit, &BusyButton::triggered, this, &AdminPasswordForm::submit);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);  // the box around the form gives the room
  column->addWidget(label(QStringLiteral("Change Password"), theme::text::kPanelHeading, theme::kNavy));
  for (PasswordInput* f : _fields) column->addWidget(f);
  column->addWidget(_submit, 0, Qt::AlignHCenter);
  setMinimumWidth(fieldsWidth({_fields.begin(), _fields.end()}));
}

PasswordInput* AdminPasswordForm::field(const QString& name) const {
  for (PasswordInput* f : _fields)
    if (f->label() == name) return f;
  return nullptr;
}

void AdminPasswordForm::submit() {
  // The flow keeps the busy state, so this form has no flag of its own; an invalid form stops
  // before the button shows any loading.
  if (_change->isBusy() || !_form->validate()) return;
  _submit->setLoading(true);
  QPointer<AdminPasswordForm> form = this;
  QPointer<QWidget> host = window();
  QPointer<AuthProvider> auth = _context.auth;
  // The callback holds guarded pointers and may run when the form is gone. On success it needs
  // only the window and the auth provider, so the missing form is checked for after that branch.
  _change->submit(_fields[0]->text(), _fields[1]->text(), _fields[2]->text(),
                  [form, host, auth](const ResultError<bool>& result) {
                    if (form) form->_submit->setLoading(false);
                    if (result.succeeded()) {
                      // The sign-out runs on while the confirmation shows.
                      signOutThen(auth);
                      if (!host) return;
                      SnackBar::hideCurrent(host);
                      SnackBar::show(host, QStringLiteral("Success"),
                                     QStringLiteral("Password changed! Please sign back in to keep going"),
                                     CustomSnackBarType::success(), std::chrono::seconds(20));
                      return;
                    }
                    if (!form) return;
                    if (result.error().code == 422) {
                      const json::Json* errors = result.error().errorsJson();
                      form->_errors = errors ? LaravelErrors::fromBody(*errors) : LaravelErrors();
                      // Runs after _errors has been replaced, since the checks read it to show
                      // each message at its field.
                      form->_form->validate();
                      // A message that no field of the form shows would otherwise go unseen, so it
                      // appears in the snack bar.
                      if (const auto other = unclaimedServerMessage(form->_errors, {form->_form}); other) {
                        SnackBar::hideCurrent(form);
                        SnackBar::show(form, result.error().title.value_or(QString()), *other,
                                       CustomSnackBarType::danger(), std::chrono::seconds(10));
                      }
                      return;
                    }
                    SnackBar::hideCurrent(form);
                    SnackBar::showError(form, result.error(), std::chrono::seconds(20));
                  });
}

}  // namespace ovk::admin
