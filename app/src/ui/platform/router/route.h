#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

#include <any>
#include <functional>
#include <vector>

class QWidget;

namespace ovk::router {

class Router;

// What a page is built from: the location it was reached by and what the
// matching route read from it.
struct RouteState {
  QString uri;      // the location as navigated to, with its query
  QString path;     // the path part of `uri`
  QString pattern;  // the matched route's path; empty when no route matched
  QString name;     // the matched route's name
  QMap<QString, QString> pathParameters;
  QMap<QString, QString> queryParameters;
  std::any extra;
  QString error;       // why no route matched (the error page only)
  quint64 pageId = 0;  // unique for every page made, never reused
  QPointer<Router> router;
};

using PageBuilder = std::function<QWidget*(const RouteState&)>;
// A shell frames its routes' pages: it puts `outlet`, where they appear, into
// its own widget and returns that widget.
using ShellBuilder = std::function<QWidget*(const RouteState&, QWidget* outlet)>;

// One entry of a route table: a page at a path ("/notes/:title"), or a shell
// whose routes are shown inside it with a page stack of their own.
struct Route {
  static Route page(QString path, QString name, PageBuilder build);
  static Route shell(ShellBuilder build, std::vector<Route> routes);

  bool isShell = false;
  QString path;
  QString name;
  PageBuilder buildPage;
  ShellBuilder buildShell;
  std::vector<Route> routes;
};

}  // namespace ovk::router
