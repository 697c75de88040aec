#include "ui/student/student_context.h"

namespace ovk::student {

void StudentContext::pushNamed(const QString& name, std::any extra) const {
  if (!router) return;
  // The pushed page's result is of no interest here.
  [](QPointer<router::Router> r, QString n, std::any e) -> QCoro::Task<void> {
    const QMap<QString, QString> none;
    if (r) co_await r->pushNamed(n, none, none, std::move(e));
  }(router, name, std::move(extra));
}

void StudentContext::go(const QString& location, std::any extra) const {
  if (router) router->go(location, std::move(extra));
}

}  // namespace ovk::student
