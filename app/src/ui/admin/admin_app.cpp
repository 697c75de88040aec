#include "ui/admin/admin_app.h"

#include "core/admin/flows/school_payment_flow.h"
#include "core/platform/scope/app_scope.h"
#include "core/providers/auth_provider.h"
#include "core/providers/school_provider.h"
#include "core/services/auth_service.h"
#include "core/shared/flows/payment_core.h"
#include "ui/platform/router/router_view.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ovk::admin {

AdminApp::AdminApp(AppScope& scope, std::function<std::shared_ptr<SignInSession>()> signInSession,
                   AdminPages pages, QWidget* parent)
    : QWidget(parent),
      _auth(scope.find<AuthProvider>()),
      _signInSession(std::move(signInSession)),
      _pages(std::move(pages)),
      _school(new SchoolProvider(SchoolService(), this)) {
  setObjectName(QStringLiteral("admin-app"));
  _appRouter = makeRouter();
  _view = new router::RouterView(&_appRouter->router(), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_view);
  if (_auth) connect(_auth, &Notifier::changed, this, &AdminApp::scheduleRemake);
  connect(PaymentCore::ledger().get(), &PaymentLedger::paidAfterLeaving, this, [this](const QString& payer) {
    if (payer.startsWith(SchoolPaymentFlow::kSchool)) paidAfterLeaving();
  });
}

// A school payment that went through after its checkout was left: said, and
// the stored user (the days the bar shows) refreshed where the administrator is.
void AdminApp::paidAfterLeaving() {
  SnackBar::showError(this, PaymentCore::paymentReceived());
  [](QPointer<AdminApp> self) -> QCoro::Task<void> {
    const ResultError<User> user = co_await AuthService().refreshAuthUser();
    if (!self || !self->_auth || !user.succeeded()) co_return;
    self->_stayAt = self->_appRouter->router().location();
    self->_auth->setUser(user.value());
  }(this);
}

AdminApp::~AdminApp() {
  // The pages go before the router and the school they read.
  delete _view;
}

AdminContext AdminApp::context() const { return AdminContext{_auth, _school, nullptr, _signInSession}; }

AdminRouter* AdminApp::makeRouter() {
  auto* made = new AdminRouter(context(), _pages, this);
  // Before any view shows it, so the first page is never built for nothing.
  if (const std::optional<QString> page = _auth ? _auth->consumePendingAdminPage() : std::nullopt)
    made->router().goNamed(*page);
  else if (const std::optional<QString> location = std::exchange(_stayAt, std::nullopt))
    made->router().go(*location);
  return made;
}

void AdminApp::scheduleRemake() {
  if (_remakeScheduled) return;
  _remakeScheduled = true;
  QTimer::singleShot(0, this, &AdminApp::remake);
}

void AdminApp::remake() {
  _remakeScheduled = false;
  AdminRouter* old = _appRouter;
  _appRouter = makeRouter();
  _view->setRouter(&_appRouter->router());
  // The view lets the old pages go on its next turn; the old router after.
  QTimer::singleShot(0, old, [old] { old->deleteLater(); });
}

}  // namespace ovk::admin
