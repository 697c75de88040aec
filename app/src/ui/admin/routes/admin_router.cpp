/*
 * Maps the admin app's paths and route names to the functions that build its pages, and wraps all
 * but the payment page in a common layout. The page makers come in as a set of functions, so a
 * caller can replace some or all of them. The router is built on the first call of router(), and
 * from then on the context handed to pages carries it. Each route reads that context when its page
 * is made, not when the route is set up.
 */
#include "ui/admin/routes/admin_router.h"

#include "ui/admin/admin_layout.h"
#include "ui/admin/billing/list/billing.h"
#include "ui/admin/home/home.h"
#include "ui/admin/notes/list/notes.h"
#include "ui/admin/payment/subscribe_screen.h"
#include "ui/admin/people/add_people_table.h"
#include "ui/admin/people/add_person_form.h"
#include "ui/admin/people/people_list.h"
#include "ui/admin/setting/account_details.h"

namespace ovk::admin {

namespace {

using router::Route;
using router::RouteState;

}  // namespace

// Every maker ignores its RouteState and returns a new widget without a parent, so whoever calls
// the maker has to place or own it.
AdminPages defaultAdminPages() {
  AdminPages p;
  p.payment = [](const RouteState&, const AdminContext& c) { return new AdminSubscribeScreen(c); };
  p.home = [](const RouteState&, const AdminContext& c) { return new AdminHome(c); };
  p.notes = [](const RouteState&, const AdminContext& c) { return new NotesList(c); };
  p.teachers = [](const RouteState&, const AdminContext& c) { return new TeachersList(c); };
  p.addTeacher = [](const RouteState&, const AdminContext& c) { return new AddTeacher(c); };
  p.addTeachers = [](const RouteState&, const AdminContext& c) { return new AddMultipleTeachers(c); };
  p.students = [](const RouteState&, const AdminContext& c) { return new StudentsList(c); };
  p.addStudent = [](const RouteState&, const AdminContext& c) { return new AddStudent(c); };
  p.addStudents = [](const RouteState&, const AdminContext& c) { return new AddMultipleStudents(c); };
  p.billing = [](const RouteState&, const AdminContext& c) { return new BillingList(c); };
  p.accountDetails = [](const RouteState&, const AdminContext& c) { return new AdminAccountDetails(c); };
  p.layout = [](const RouteState&, const AdminContext& c, QWidget* outlet) {
    return new AdminLayout(c, outlet);
  };
  return p;
}

AdminRouter::AdminRouter(AdminContext context, AdminPages pages, QObject* parent)
    : QObject(parent), _context(std::move(context)), _pages(std::move(pages)) {}

AdminRouter::~AdminRouter() = default;

router::Router& AdminRouter::router() {
  // config() runs before the router exists, so the context can receive its pointer only
  // afterwards. Later calls return the same router and leave the context alone.
  if (_router == nullptr) {
    _router = new router::Router(config(), this);
    _context.router = _router;
  }
  return *_router;
}

router::RouterConfig AdminRouter::config() {
  // The pages read the context through this object, which by then knows
  // its router.
  const QPointer<AdminRouter> self = this;
  // The maker is copied into the route, while the context is reached through the guarded pointer.
  // Copying the context here would freeze it without its router. Should this object be gone, the
  // page gets an empty context instead of a dangling reference.
  const auto page = [self](const QString& path, const QString& name, AdminPages::Page make) {
    return Route::page(path, name, [self, make](const RouteState& s) -> QWidget* {
      return make(s, self ? self->_context : AdminContext{});
    });
  };
  const AdminPages& p = _pages;
  router::RouterConfig config;
  // This has to match the path of one of the routes below; it names a page inside the shell, so
  // the app opens with the layout around it.
  config.initialLocation = QStringLiteral("/account-details");
  std::vector<Route> shell{
      page(QStringLiteral("/home"), QStringLiteral("home"), p.home),
      page(QStringLiteral("/notes"), QStringLiteral("notes"), p.notes),
      page(QStringLiteral("/teachers"), QStringLiteral("teachers"), p.teachers),
      page(QStringLiteral("/teachers/add/single"), QStringLiteral("addTeacher"), p.addTeacher),
      page(QStringLiteral("/teachers/add/multiple"), QStringLiteral("addTeachers"), p.addTeachers),
      page(QStringLiteral("/students"), QStringLiteral("students"), p.students),
      page(QStringLiteral("/students/add/single"), QStringLiteral("addStudent"), p.addStudent),
      page(QStringLiteral("/students/add/multiple"), QStringLiteral("addStudents"), p.addStudents),
      page(QStringLiteral("/billings"), QStringLiteral("billing"), p.billing),
      page(QStringLiteral("/account-details"), QStringLiteral("accountDetails"), p.accountDetails),
  };
  // A copy for the shell's lambda, which outlives this function; `p` is only a reference to the
  // member.
  auto layout = p.layout;
  // The payment route stands beside the shell and not in its list, which keeps the layout off it.
  config.routes.push_back(page(QStringLiteral("/payment"), QStringLiteral("payment"), p.payment));
  config.routes.push_back(Route::shell(
      [self, layout](const RouteState& s, QWidget* outlet) {
        return layout(s, self ? self->_context : AdminContext{}, outlet);
      },
      std::move(shell)));
  return config;
}

}  // namespace ovk::admin
