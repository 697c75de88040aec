/*
 * Hosts the student pages by pairing a router, which holds the current set of pages, with a view
 * that shows them. A change in the session state leads through scheduleRemake to remake, which
 * builds a fresh router and hands it to the same view. Separately, the first show event queues
 * startUp, which runs the start-up steps as a coroutine over the scope's providers. Both paths
 * defer their work by one event-loop turn and guard it with a flag.
 */
#include "ui/student/student_app.h"

#include "core/platform/scope/app_scope.h"
#include "core/providers/auth_provider.h"
#include "core/providers/class_provider.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/subject_provider.h"
#include "core/providers/topic_provider.h"
#include "core/shared/flows/checkout_payment.h"
#include "core/shared/flows/payment_core.h"
#include "core/student/flows/student_startup.h"
#include "ui/platform/router/router_view.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QTimer>
#include <QVBoxLayout>

namespace ovk::student {

StudentApp::StudentApp(AppScope& scope, std::function<StudentPages(QPointer<AuthProvider>)> pages,
                       QWidget* parent)
    : QWidget(parent), _scope(scope), _auth(scope.find<AuthProvider>()), _pages(std::move(pages)) {
  setObjectName(QStringLiteral("student-app"));
  if (!_pages) {
    // Held weakly because the page maker is stored and called again for each new router.
    QPointer<AppScope> shared = &scope;
    _pages = [shared](QPointer<AuthProvider> auth) { return defaultStudentPages(auth, shared.data()); };
  }
  _appRouter = new StudentRouter(_auth, _pages(_auth), this);
  _view = new router::RouterView(&_appRouter->router(), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_view);
  if (_auth) connect(_auth, &Notifier::changed, this, &StudentApp::scheduleRemake);
  // A payment that went through after its checkout was left is told wherever the family is.
  connect(PaymentCore::ledger().get(), &PaymentLedger::paidAfterLeaving, this, [this](const QString& payer) {
    // The payer made without a value serves as the prefix that picks out this side's payments.
    if (payer.startsWith(CheckoutPayment::payerOf(std::nullopt)))
      SnackBar::showError(this, PaymentCore::paymentReceived());
  });
}

AppScope* StudentApp::scopeAbove(const QObject* object) {
  // The search begins with the object itself, so passing the app works too; null gives null.
  for (const QObject* o = object; o != nullptr; o = o->parent())
    if (const auto* app = qobject_cast<const StudentApp*>(o)) return &app->_scope;
  return nullptr;
}

StudentApp::~StudentApp() {
  // The pages go before the router they were shown by.
  delete _view;
}

void StudentApp::scheduleRemake() {
  if (_remakeScheduled) return;
  _remakeScheduled = true;
  QTimer::singleShot(0, this, &StudentApp::remake);
}

void StudentApp::remake() {
  // Cleared before the work, so a notification that arrives while the router is being made
  // schedules another remake.
  _remakeScheduled = false;
  StudentRouter* old = _appRouter;
  _appRouter = new StudentRouter(_auth, _pages(_auth), this);
  _view->setRouter(&_appRouter->router());
  // The view lets the old pages go on its next turn; the old router goes
  // after that, so no page outlives the router it reads.
  QTimer::singleShot(0, old, [old] { old->deleteLater(); });
}

void StudentApp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again after each hide, but the steps are queued only once.
  if (_startUpScheduled) return;
  _startUpScheduled = true;
  QTimer::singleShot(0, this, &StudentApp::startUp);
}

void StudentApp::startUp() {
  auto* classes = _scope.find<ClassProvider>();
  auto* subjects = _scope.find<SubjectProvider>();
  auto* topics = _scope.find<TopicProvider>();
  // Without one of these three there is nothing to run, so start-up counts as done; the two legacy
  // providers below are passed on unchecked.
  if (!classes || !subjects || !topics) {
    _startUpDone = true;
    return;
  }
  QPointer<StudentApp> self = this;
  const LegacyLessonState legacyState{_scope.find<LessonProvider>(), _scope.find<LessonTrackingProvider>()};
  // The lambda captures nothing: it is a temporary gone before the coroutine resumes, whereas
  // parameters live in the coroutine's own frame.
  [](QPointer<StudentApp> app, ClassProvider& c, SubjectProvider& s, TopicProvider& t,
     LegacyLessonState o) -> QCoro::Task<void> {
    std::function<bool()> shown = [app] { return !app.isNull(); };
    co_await runStartUp(c, s, t, std::move(shown), o);
    // The app may have been deleted while the steps were awaited, so the pointer is tested again.
    if (app) app->_startUpDone = true;
  }(self, *classes, *subjects, *topics, legacyState);
}

}  // namespace ovk::student
