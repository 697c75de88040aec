/*
 * Implements the student app bar: title, days left on the subscription, a renew button and the
 * actions at the right. The constructor builds the widgets once; sync() then brings them in line
 * with the session, full-screen and download state, and is also the function handed to Rebuild for
 * later changes. Presses and menu choices leave through AppBarContext, either as a route or as a
 * call on a provider. The refresh and sign-out paths can outlast the bar, so they hold it through
 * QPointer and check it before use.
 */
#include "ui/shared/components/app_bar/app_bar_widget.h"

#include "core/models/subscription.h"
#include "core/platform/clock/clock.h"
#include "core/platform/scope/rebuild.h"
#include "core/providers/auth_provider.h"
#include "core/providers/class_provider.h"
#include "core/providers/download_provider.h"
#include "core/providers/full_screen_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "core/session/app_sign_in_session.h"
#include "core/session/sign_out.h"
#include "core/shared/helpers/days_to_go.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/reset_password/_form.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr int kRightMargin = 30;

QPushButton* textAction(const QString& icon, const QString& text, const QColor& color) {
  // Created without a parent; the button gets one when its row joins the bar's layout.
  auto* button = new QPushButton(theme::icon(icon, color, 20), text);
  button->setFont(theme::font(theme::text::kButton));
  button->setCursor(Qt::PointingHandCursor);
  // No hover or press highlight on these two.
  button->setStyleSheet(theme::textButtonSheet(color.rgba(), theme::kTransparent));
  return button;
}

// The modal "Refreshing Content..." box, over the window.
QDialog* refreshingDialog(QWidget* window) {
  // The parent is the window and not the bar, so the dialog can outlive the bar and has to be
  // closed separately.
  auto* dialog = new QDialog(window, Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setObjectName(QStringLiteral("refreshing-dialog"));
  dialog->setModal(true);
  dialog->setStyleSheet(theme::dialogSheet());
  auto* row = new QHBoxLayout(dialog);
  row->setContentsMargins(24, 20, 24, 20);
  row->setSpacing(16);
  row->addWidget(new DefaultLoaderWidget);
  auto* text = new QLabel(QStringLiteral("Refreshing Content..."));
  text->setFont(theme::font(theme::text::kList));
  row->addWidget(text);
  return dialog;
}

// The downloads count as paused when either queue is.
bool downloadsPaused(const AppBarContext& context) {
  // find() returns null when there is no scope or the scope lacks the type; a missing queue counts
  // as not paused.
  auto* subjects = context.find<DownloadProvider>();
  auto* lessons = context.find<LessonDownloadProvider>();
  return (subjects && subjects->paused()) || (lessons && lessons->paused());
}

}  // namespace

AppBarWidget::AppBarWidget(QWidget* title, AppBarContext context, Look look, QWidget* parent)
    : QFrame(parent),
      _context(std::move(context)),
      _look(look),
      _daysColor(theme::color(theme::kWhiteDimmed)) {
  setObjectName(QStringLiteral("student-app-bar"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(theme::panelSheet(objectName(), _look.backgroundColor.rgba(), 0));
  setFixedHeight(kHeight);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 0, 0);
  row->setSpacing(0);
  // A null title is allowed: the bar then starts with the subscription area.
  if (title) row->addWidget(title);
  // Stretch 1 gives this area the spare width, which pushes the actions to the right edge.
  row->addLayout(subscriptionArea(), 1);
  row->addSpacing(kRightMargin);
  // Made before the action row, because the download button's callback keeps a reference to it.
  auto* rebuild = new Rebuild(this, [this] { sync(); });
  row->addLayout(actionRow(*rebuild));
  row->addSpacing(kRightMargin);

  rebuild->follow(_context.auth.data());
  rebuild->follow(_context.find<FullScreenProvider>());
  // The first fill. It touches the labels, buttons and dropdown, so it must come after all of them
  // have been built.
  sync();
}

// The days left and the renew button, centred between the title and the actions.
QHBoxLayout* AppBarWidget::subscriptionArea() {
  _days = new QLabel;
  _days->setObjectName(QStringLiteral("days-to-go"));
  _days->setFont(theme::textFont(16, QFont::Light));
  _renew = new QPushButton(QStringLiteral("Renew Subscription"));
  _renew->setObjectName(QStringLiteral("renew-subscription"));
  _renew->setFont(theme::font(theme::text::kButton));
  _renew->setMinimumHeight(36);
  _renew->setCursor(Qt::PointingHandCursor);
  _renew->setStyleSheet(theme::filledButtonSheet(theme::kGreen, theme::kWhite, QStringLiteral("0 16px")));
  connect(_renew, &QPushButton::clicked, this, [this] { _context.go(QStringLiteral("/payment")); });

  auto* middle = new QHBoxLayout;
  middle->setSpacing(12);
  middle->addStretch(1);
  middle->addWidget(_days);
  middle->addWidget(_renew);
  middle->addStretch(1);
  return middle;
}

// The download button (with the queues), Refresh, Home and the account menu,
// at the right; the download button asks `rebuild` when its queue changes.
QHBoxLayout* AppBarWidget::actionRow(Rebuild& rebuild) {
  auto* actions = new QHBoxLayout;
  actions->setSpacing(4);
  // Two cases leave the bar without this button: no factory function, or a factory that returns
  // null. sync() therefore tests _download before using it.
  if (_context.downloadButton) {
    _download = _context.downloadButton(this, [&rebuild] { rebuild.request(); });
    if (_download) actions->addWidget(_download);
  }
  _refresh = textAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), _look.foregroundColor);
  _refresh->setObjectName(QStringLiteral("refresh-content"));
  connect(_refresh, &QPushButton::clicked, this, &AppBarWidget::refreshContent);
  actions->addWidget(_refresh);
  _home = textAction(QStringLiteral("home"), QStringLiteral("Home"), _look.foregroundColor);
  _home->setObjectName(QStringLiteral("go-home"));
  connect(_home, &QPushButton::clicked, this, [this] { _context.go(QStringLiteral("/")); });
  actions->addWidget(_home);
  actions->addSpacing(16);
  actions->addWidget(accountMenu());
  return actions;
}

AccountDropdown* AppBarWidget::accountMenu() {
  AccountDropdown::Look menuLook;
  menuLook.color = _look.foregroundColor;
  menuLook.iconSize = 30;
  menuLook.fontSize = 18;
  menuLook.fontWeight = 300;
  menuLook.backgroundColor = _look.backgroundColor;
  menuLook.offsetY = 61;
  menuLook.tooltip = QStringLiteral("Profile");
  // These entries are a starting set; sync() replaces them whenever it runs.
  _dropdown = new AccountDropdown(
      menuItems(), [this](const QVariant& v) { onMenuChoice(v); }, menuLook);
  return _dropdown;
}

// Besides returning the text this updates _daysColor and _showRenew, so a caller must run it
// before reading those two. At 5 or 4 days the text turns red; at 3 or fewer the renew button is
// asked for as well. Without a user or a subscription it returns early and touches neither.
std::optional<QString> AppBarWidget::subDaysText() {
  const std::optional<User> user = _context.auth ? _context.auth->user() : std::nullopt;
  if (!user || !user->subscription) return std::nullopt;
  const int days = daysToGo(user->subscription->expiryDate, Clock::current());
  if (days <= 5) _daysColor = theme::color(theme::kRed);
  if (days <= 3) _showRenew = true;
  return QString::number(days) + QStringLiteral(" Days to Go");
}

// The third argument of each entry is the key that onMenuChoice() compares. For profile, history,
// bookmarks and billing it is also the route name given to the router, so changing one here means
// changing it there and in the routes.
QList<QVariantMap> AppBarWidget::menuItems() const {
  const auto item = &AccountDropdown::entry;
  // The wording depends on the state at the time of the call, which is why sync() asks for the
  // entries again.
  const QString downloads =
      downloadsPaused(_context) ? QStringLiteral("Resume downloads") : QStringLiteral("Pause downloads");
  return {item(QStringLiteral("My Profile"), true, QStringLiteral("profile")),
          item(QStringLiteral("Lesson history"), true, QStringLiteral("history")),
          item(QStringLiteral("Bookmarks"), true, QStringLiteral("bookmarks")),
          item(QStringLiteral("Billing"), true, QStringLiteral("billing")),
          item(QStringLiteral("Reset Password"), true, QStringLiteral("password")),
          item(downloads, true, QStringLiteral("downloads_toggle")),
          item(QStringLiteral("Logout"), true, QStringLiteral("logout")),
          AccountDropdown::versionEntry()};
}

// Receives the "value" of the chosen entry; a value that matches no branch is ignored.
void AppBarWidget::onMenuChoice(const QVariant& value) {
  const QString choice = value.toString();
  if (choice == QStringLiteral("logout")) {
    // The bar may be destroyed during the sign-out, so the callback holds a QPointer and not this.
    // It ignores the bool and goes to "/" whatever the outcome.
    signOutThen(_context.auth, [bar = QPointer<AppBarWidget>(this)](bool) {
      if (bar) bar->_context.go(QStringLiteral("/"));
    });
  } else if (choice == QStringLiteral("profile") || choice == QStringLiteral("bookmarks") ||
             choice == QStringLiteral("history") || choice == QStringLiteral("billing")) {
    // Without a profile card these routes show their own fallback.
    if (_context.router) _context.router->goNamed(choice);
  } else if (choice == QStringLiteral("downloads_toggle")) {
    // Read once: the first queue's change must not turn the second the other way.
    const bool resume = downloadsPaused(_context);
    auto* subjects = _context.find<DownloadProvider>();
    auto* lessons = _context.find<LessonDownloadProvider>();
    // Casting to the common base gives the braced list one element type. Example: with subjects
    // paused and lessons running, resume is true and both queues get resumeAll(), so they end up
    // in the same state.
    for (DownloadQueueProvider* queue :
         {static_cast<DownloadQueueProvider*>(subjects), static_cast<DownloadQueueProvider*>(lessons)}) {
      if (!queue) continue;
      resume ? queue->resumeAll() : queue->pauseAll();
    }
  } else if (choice == QStringLiteral("password")) {
    changePassword();
  }
}

void AppBarWidget::changePassword() {
  // The page goes with the sign-out; the window stays and shows the result.
  ResetPasswordForm::openSigningOut(std::make_shared<AppSignInSession>(_context.auth.data()), _context.auth,
                                    window());
}

void AppBarWidget::refreshContent() {
  // While a refresh dialog is set another press does nothing, so two fetches do not overlap;
  // without a fetch function there is nothing to start.
  if (_refreshDialog || !_context.fetchClasses) return;
  QPointer<QDialog> dialog = refreshingDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() shows the modal box and returns at once, unlike exec(), so the fetch below can start.
  dialog->open();
  _refreshDialog = dialog;
  QPointer<AppBarWidget> self = this;
  QPointer<ClassProvider> classes = _context.find<ClassProvider>();
  // The lambda captures nothing and takes all it needs as parameters by value. A coroutine copies
  // its parameters into its frame, but captures stay in the lambda object, a temporary that is
  // gone once the call statement ends; they would dangle after the first co_await.
  [](QPointer<AppBarWidget> bar, QPointer<ClassProvider> classes, QPointer<QDialog> dialog,
     std::function<AppBarContext::ClassesTask()> fetch) -> QCoro::Task<void> {
    const auto result = co_await fetch();
    // The page may have gone during the fetch, so the QPointer is tested before the bar is used;
    // without a bar the result is dropped and only the dialog is dealt with.
    if (bar && result.succeeded()) {
      // This is a second suspension point, so the bar has to be tested again after it. With no
      // ClassProvider the update is skipped and the success message still appears.
      if (classes) co_await classes->updateClasses(result.value());
      if (bar) {
        SnackBar::hideCurrent(bar);
        SnackBar::show(bar, QStringLiteral("Refresh Successful"),
                       QStringLiteral("The content has been updated successfully."),
                       CustomSnackBarType::success(), kSnackDuration);
      }
    } else if (bar) {
      // The current snack bar is hidden first, so that the error takes its place.
      SnackBar::hideCurrent(bar);
      SnackBar::showError(bar, result.error(), kSnackDuration);
    }
    // Closed even when the page went away meanwhile: nobody else would.
    if (dialog) dialog->close();
  }(self, classes, dialog, _context.fetchClasses);
}

// Re-reads all the state the bar shows, so it can be called again at any time after construction.
void AppBarWidget::sync() {
  auto* full = _context.find<FullScreenProvider>();
  // Without a FullScreenProvider the bar counts as not in full screen and stays visible.
  setVisible(!(full && full->isFullScreen()));
  // Has to come before the styling below: this call updates the colour and the renew flag read
  // there.
  const std::optional<QString> days = subDaysText();
  // With no subscription the label is emptied, not hidden.
  _days->setText(days.value_or(QString()));
  _days->setStyleSheet(theme::textSheet(_daysColor.rgba()));
  _renew->setVisible(_showRenew);
  if (_download) {
    auto* queue = _context.find<DownloadProvider>();
    // No DownloadProvider, or one that is not active, hides the button.
    _download->setVisible(queue && queue->isActive());
  }
  // Affects menus opened from now on; one that is already open keeps its old entries.
  _dropdown->setItems(menuItems());
}

}  // namespace ovk
