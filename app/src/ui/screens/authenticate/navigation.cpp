#include "ui/screens/authenticate/navigation.h"

namespace ovk {

void AuthNavigation::pushNamed(const QString& name) const {
  if (!router) return;
  // The pushed page's result is of no interest here.
  [](QPointer<router::Router> r, QString n) -> QCoro::Task<void> {
    if (r) co_await r->pushNamed(n);
  }(router, name);
}

void AuthNavigation::goNamed(const QString& name) const {
  if (router) router->goNamed(name);
}

void AuthNavigation::pop() const {
  if (router && router->canPop()) router->pop();
}

}  // namespace ovk
