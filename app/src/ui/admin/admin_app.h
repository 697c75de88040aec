#pragma once

#include "ui/admin/routes/admin_router.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ovk {

class AppScope;
class AuthProvider;
class SchoolProvider;

namespace router {
class RouterView;
}

namespace admin {

// The signed-in school administrator's side: its own school holder and
// router. Each time the session state notifies, a new router replaces the
// old one on the next event-loop turn, so the app starts again at
// "/account-details" (or at AuthProvider::pendingAdminPage).
class AdminApp : public QWidget {
  Q_OBJECT

 public:
  AdminApp(AppScope& scope, std::function<std::shared_ptr<SignInSession>()> signInSession,
           AdminPages pages = defaultAdminPages(), QWidget* parent = nullptr);
  ~AdminApp() override;

  AdminRouter& appRouter() const { return *_appRouter; }
  router::RouterView& view() const { return *_view; }
  SchoolProvider& schoolProvider() const { return *_school; }

 private:
  void scheduleRemake();
  void remake();
  // A router for the app, on the page the session state asks for when it does.
  AdminRouter* makeRouter();
  AdminContext context() const;
  void paidAfterLeaving();

  QPointer<AuthProvider> _auth;
  std::function<std::shared_ptr<SignInSession>()> _signInSession;
  AdminPages _pages;
  SchoolProvider* _school;
  AdminRouter* _appRouter = nullptr;
  router::RouterView* _view = nullptr;
  bool _remakeScheduled = false;
  // Where the next router opens when the session state changed under a page.
  std::optional<QString> _stayAt;
};

}  // namespace admin
}  // namespace ovk
