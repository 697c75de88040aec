#pragma once

#include "ui/admin/admin_context.h"
#include "ui/platform/router/router.h"

#include <QObject>

#include <functional>

class QWidget;

namespace ovk::admin {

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
class AdminRouter : public QObject {
  Q_OBJECT

 public:
  AdminRouter(AdminContext context, AdminPages pages, QObject* parent = nullptr);
  ~AdminRouter() override;

  // Built on first read, then kept for the life of this AdminRouter.
  router::Router& router();

 private:
  router::RouterConfig config();

  AdminContext _context;
  AdminPages _pages;
  router::Router* _router = nullptr;
};

}  // namespace ovk::admin
