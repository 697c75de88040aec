#pragma once

#include "core/platform/scope/notifier.h"
#include "ui/platform/router/route.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <any>
#include <memory>
#include <optional>
#include <vector>

namespace ovk::router {

struct RouterConfig {
  QString initialLocation = QStringLiteral("/");
  std::vector<Route> routes;
  // Answers the location to go to instead of the one matched, or nothing to
  // let it stand. Also asked for an unknown location (empty pattern).
  std::function<std::optional<QString>(const RouteState&)> redirect;
  int redirectLimit = 5;
  // Each notification re-runs the redirect for the current location.
  QPointer<Notifier> refresh;
  // The page for a location that matches no route; RouterView has a plain
  // default.
  PageBuilder errorPage;
};

// Tells an awaiting pusher that its page left the stack.
class PageCompletion : public QObject {
  Q_OBJECT

 public:
  // Finishes on the next event-loop turn, so the pusher never resumes
  // inside the router's own code.
  void finish(std::any result);
  bool finished() const { return _finished; }
  const std::any& result() const { return _result; }

 Q_SIGNALS:
  void done();

 private:
  bool _finished = false;
  bool _finishing = false;
  std::any _result;
};

// One entry of the page stack: a page, or a shell with its own page stack.
struct StackNode {
  quint64 id = 0;
  const Route* route = nullptr;  // nullptr: the error page
  RouteState state;
  std::vector<StackNode> children;  // shells only
  std::shared_ptr<PageCompletion> completion;

  bool isShell() const { return route != nullptr && route->isShell; }
};

// The routing logic: matching, redirects, the page stack. Builds no widgets;
// RouterView shows its stack. Navigation changes the stack at once and emits
// `changed`.
class Router : public QObject {
  Q_OBJECT

 public:
  explicit Router(RouterConfig config, QObject* parent = nullptr);
  ~Router() override;

  void go(const QString& location, std::any extra = {});
  void goNamed(const QString& name, const QMap<QString, QString>& params = {},
               const QMap<QString, QString>& query = {}, std::any extra = {});

  // Puts the page on top of the stack; the task finishes, with the value
  // given to pop, when that page leaves the stack for any reason.
  QCoro::Task<std::any> push(const QString& location, std::any extra = {});
  QCoro::Task<std::any> pushNamed(const QString& name, const QMap<QString, QString>& params = {},
                                  const QMap<QString, QString>& query = {}, std::any extra = {});

  // Puts the page in place of the one on top, which leaves the stack.
  QCoro::Task<std::any> replace(const QString& location, std::any extra = {});
  QCoro::Task<std::any> replaceNamed(const QString& name, const QMap<QString, QString>& params = {},
                                     const QMap<QString, QString>& query = {}, std::any extra = {});

  void pop(std::any result = {});
  bool canPop() const;

  // The location of a named route, or nothing when the name is unknown or a
  // parameter is missing.
  std::optional<QString> namedLocation(const QString& name, const QMap<QString, QString>& params = {},
                                       const QMap<QString, QString>& query = {}) const;

  // The state of the page on top.
  const RouteState& current() const;
  QString location() const { return current().uri; }

  const std::vector<StackNode>& stack() const { return _stack; }
  const RouterConfig& config() const { return _config; }

 Q_SIGNALS:
  void changed();
  // A location that matches no route, a redirect loop, or an unknown route
  // name; nothing crashes.
  void error(const QString& location, const QString& message);

 private:
  struct Match {
    std::vector<const Route*> shells;
    const Route* route = nullptr;
    RouteState state;
  };

  std::optional<Match> matchLocation(const QString& location, const std::any& extra) const;
  Match resolve(QString location, std::any extra);
  Match errorMatch(const QString& location, const QString& message);
  StackNode makeNode(const Route* route, RouteState state);
  void place(Match match, std::shared_ptr<PageCompletion> completion);
  QCoro::Task<std::any> unknownName(const QString& name);
  StackNode takeTop();
  void onRefresh();

  RouterConfig _config;
  std::vector<StackNode> _stack;
};

}  // namespace ovk::router
