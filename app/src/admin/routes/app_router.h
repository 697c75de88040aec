#pragma once

#include "platform/router/router.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace ovk {

class AuthProvider;
class SchoolProvider;
class SignInSession;

namespace admin {

// What every admin page reads: the session state, the admin app's school,
// the router that shows it and the session the password form signs in and
// out with.
struct AdminContext {
  QPointer<AuthProvider> auth;
  QPointer<SchoolProvider> school;
  QPointer<router::Router> router;
  std::function<std::shared_ptr<SignInSession>()> signInSession;
};

// How each admin page is made. Pages of screens not built yet are
// placeholders; tests give their own.
struct AdminPages {
  using Page = std::function<QWidget*(const router::RouteState&, const AdminContext&)>;
  Page payment, home, notes, teachers, addTeacher, addTeachers, students, addStudent, addStudents, billing,
      accountDetails;
  // Frames the shell's pages: the drawer and the routed page.
  std::function<QWidget*(const router::RouteState&, const AdminContext&, QWidget* outlet)> layout;
};

AdminPages defaultAdminPages();

// The admin app's router: "/payment" over the whole window, every other
// page inside the drawer layout, starting at "/account-details". Made anew
// (by AdminApp) each time the session state notifies.
class AppRouter : public QObject {
  Q_OBJECT

 public:
  AppRouter(AdminContext context, AdminPages pages, QObject* parent = nullptr);
  ~AppRouter() override;

  // Built on first read, then kept for the life of this AppRouter.
  router::Router& router();

 private:
  router::RouterConfig config();

  AdminContext _context;
  AdminPages _pages;
  router::Router* _router = nullptr;
};

}  // namespace admin
}  // namespace ovk
