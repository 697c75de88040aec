/*
 * Tracks retired widgets by weak pointers until they are deleted.
 */
#include "ui/shared/components/replaced_views.h"

#include <algorithm>

namespace ovk {

ReplacedViews::~ReplacedViews() {
  for (const QPointer<QWidget>& view : _views) delete view.data();
}

void ReplacedViews::retire(QWidget* view) {
  if (!view) return;
  view->hide();
  view->setParent(nullptr);
  view->deleteLater();
  // Drops the entries of views already deleted, so the list doesn't keep growing.
  std::erase_if(_views, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
  _views.emplace_back(view);
}

}  // namespace ovk
