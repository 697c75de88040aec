#pragma once

#include "ui/platform/router/router.h"

#include <QPointer>
#include <QWidget>

#include <unordered_map>
#include <unordered_set>

class QStackedWidget;

namespace ovk::router {

// Shows a router's page stack: the top page, inside the shells it belongs
// to; pages below it keep their widgets. Follows the router's changes on the
// next event-loop turn, coalesced; pages that left the stack go through
// deleteLater, so no page dies while its own code runs.
class RouterView : public QWidget {
  Q_OBJECT

 public:
  explicit RouterView(Router* router = nullptr, QWidget* parent = nullptr);
  ~RouterView() override;

  // Shows `router` from the next event-loop turn on; every page of the old
  // router goes. Several calls in one turn coalesce into the last.
  void setRouter(Router* router);
  Router* router() const { return _router; }

  // The widget shown for the page on top (after the last sync), or nullptr.
  QWidget* currentPage() const;

 private:
  struct Built {
    QPointer<QWidget> widget;
    QPointer<QStackedWidget> outlet;  // shells only
  };

  void schedule();
  void sync();
  void syncLevel(const std::vector<StackNode>& nodes, QStackedWidget* into,
                 std::unordered_set<quint64>& live);
  Built build(const StackNode& node);
  void clear();

  QStackedWidget* _root;
  QPointer<Router> _router;
  QPointer<Router> _pending;
  bool _hasPending = false;
  bool _scheduled = false;
  QMetaObject::Connection _changes;
  std::unordered_map<quint64, Built> _built;
  QPointer<QWidget> _currentPage;
};

}  // namespace ovk::router
