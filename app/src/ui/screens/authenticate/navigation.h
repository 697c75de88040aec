#pragma once

#include "ui/platform/router/router.h"

#include <QPointer>
#include <QString>

namespace ovk {

// The signed-out pages' moves; each does nothing without a router.
struct AuthNavigation {
  QPointer<router::Router> router;

  // Pushes the named route without waiting for it to come back.
  void pushNamed(const QString& name) const;
  // Replaces the current page with the named route.
  void goNamed(const QString& name) const;
  // Closes the page and returns to the one it was opened from, if any.
  void pop() const;
};

}  // namespace ovk
