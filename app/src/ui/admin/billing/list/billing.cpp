/*
 * Shows paged transactions, or a loader, an empty note or an error in their place. BillingPages
 * holds the state: its changed signal leads to sync(), which redraws from that state and the
 * session's user, and its failed signal to showFailure(). Loading starts with the first show, and
 * later pages are asked for by the page bar or the retry button.
 */
#include "ui/admin/billing/list/billing.h"

#include "core/models/school.h"
#include "core/providers/auth_provider.h"
#include "ui/admin/billing/list/billing_table.h"
#include "ui/admin/components/main_screen.h"
#include "ui/admin/components/page_number_bar.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk::admin {

namespace {

// Plain format keeps Qt from reading tags in the text as markup.
QLabel* plainLabel(const QString& text, const theme::TextStyle& style, QRgb color) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(theme::font(style));
  label->setStyleSheet(theme::textSheet(color));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

BillingList::BillingList(AdminContext context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("billing-list"));
  _body = new QStackedWidget;
  // The order of the addWidget calls on _body fixes the indexes sync() uses: loader 0, list 1,
  // failure 2.
  _body->addWidget(new DefaultLoaderWidget);

  _list = new QWidget;
  auto* list = new QVBoxLayout(_list);
  list->setContentsMargins(0, 0, 0, 0);
  _model = new BillingTableModel(&_pages, this);
  _table = new BillingTableView(_model);
  // The lambda holds its own guarded pointer to the router, so a click after the router is gone
  // does nothing. Which row was clicked makes no difference.
  connect(_table, &BillingTableView::linkClicked, this, [router = _context.router] {
    if (router) router->pushNamed(QStringLiteral("accountDetails"));
  });
  list->addWidget(_table, 1);

  _empty = new QWidget;
  _empty->setObjectName(QStringLiteral("billing-empty"));
  auto* empty = new QVBoxLayout(_empty);
  auto* icon = new QLabel;
  icon->setPixmap(theme::iconPixmap(QStringLiteral("receipt"), theme::color(theme::kNavy), 48));
  icon->setAlignment(Qt::AlignCenter);
  empty->addStretch(1);
  empty->addWidget(icon);
  empty->addWidget(plainLabel(QStringLiteral("No billing activity yet."), theme::text::kList, theme::kNavy));
  empty->addWidget(plainLabel(
      QStringLiteral("Transactions will appear here once a profile under this group makes a payment."),
      theme::text::kBody, theme::kBlackMedium));
  empty->addStretch(1);
  list->addWidget(_empty, 1);

  // The bar keeps its callback, so it gets a guarded pointer that turns null with the list, not a
  // bare this.
  QPointer<BillingList> self = this;
  // The bar is redrawn once the load has ended.
  _bar = new PageNumberBar([self](int page) { loadPageOf(self, page); });
  list->addWidget(_bar);
  _body->addWidget(_list);
  // A first load that failed: why, and "Try again".
  _failure = new QWidget;
  _failure->setObjectName(QStringLiteral("billing-error"));
  new QVBoxLayout(_failure);
  _body->addWidget(_failure);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(adminPage(QStringLiteral("Billing Transactions"), _body, _context));

  connect(&_pages, &BillingPages::changed, this, &BillingList::sync);
  connect(&_pages, &BillingPages::failed, this, [this](const ErrorModel& error) {
    showFailure();
    SnackBar::hideCurrent(this);
    SnackBar::showError(this, error, std::chrono::seconds(20));
  });
  sync();
}

// _started limits this to the first show: hiding and showing the list again keeps the page it was
// on. The load waits for the next event-loop turn, when the show event is done.
void BillingList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_started) return;
  _started = true;
  QPointer<BillingList> self = this;
  QTimer::singleShot(0, this, [self] { loadPageOf(self, 1); });
}

QCoro::Task<void> BillingList::getData(int page) {
  QPointer<BillingList> self = this;
  // The list may be destroyed during the wait, so self is checked before a member is touched.
  co_await _pages.load(page);
  if (self) self->sync();
}

// Builds the view for the present error but does not bring it to the front; sync() does that.
// Without an error it changes nothing.
void BillingList::showFailure() {
  if (!_pages.error()) return;
  // Its own "Try again" may have led here.
  _replaced.retire(_failureView);
  QPointer<BillingList> self = this;
  _failureView = loadErrorView(
      *_pages.error(),
      [self] {
        // Reads the page number at the time of the click, not when the view was built.
        if (self) loadPageOf(self, self->_pages.page());
      },
      _failure);
  static_cast<QVBoxLayout*>(_failure->layout())->addWidget(_failureView, 1, Qt::AlignCenter);
}

void BillingList::sync() {
  // Loading comes before an error, so a retry shows the loader even if the last error is still
  // set.
  _body->setCurrentIndex(_pages.loading() ? 0 : _pages.error() ? 2 : 1);
  const std::optional<User>& user = _context.auth ? _context.auth->user() : std::optional<User>();
  // This points into the user's own data, so the model is given a copy to keep.
  const Subscription* current = user && user->school ? user->school->subscription.get() : nullptr;
  _model->refresh(current ? std::optional<Subscription>(*current) : std::nullopt);
  // The table and the empty note share the list's space, and exactly one of them is set visible.
  const bool none = _pages.transactions().empty();
  _table->setVisible(!none);
  _empty->setVisible(none);
  _bar->showPaging(_pages.paginated(), _pages.lastPage(), _pages.page());
}

}  // namespace ovk::admin
