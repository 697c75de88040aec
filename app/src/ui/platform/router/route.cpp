/*
 * Builds the two kinds of route-table entry, leaving the other kind's fields at their defaults;
 * `isShell` tells them apart.
 */
#include "ui/platform/router/route.h"

namespace ovk::router {

Route Route::page(QString path, QString name, PageBuilder build) {
  Route r;
  r.path = std::move(path);
  r.name = std::move(name);
  r.buildPage = std::move(build);
  return r;
}

Route Route::shell(ShellBuilder build, std::vector<Route> routes) {
  Route r;
  r.isShell = true;
  r.buildShell = std::move(build);
  r.routes = std::move(routes);
  return r;
}

}  // namespace ovk::router
