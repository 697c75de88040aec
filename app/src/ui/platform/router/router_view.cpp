/*
 * Keeps a tree of nested QStackedWidgets in step with a router's page stack, reusing widgets by
 * node id. A router change only schedules sync(), which first adopts a pending router, then lets
 * syncLevel() walk the stack and call build() for nodes without a widget. Ids the walk did not
 * meet are dropped from the cache afterwards.
 */
#include "ui/platform/router/router_view.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk::router {

RouterView::RouterView(Router* router, QWidget* parent) : QWidget(parent), _root(new QStackedWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_root);
  if (router != nullptr) {
    _pending = router;
    _hasPending = true;
    sync();
  }
}

RouterView::~RouterView() = default;

void RouterView::setRouter(Router* router) {
  _pending = router;
  _hasPending = true;
  schedule();
}

QWidget* RouterView::currentPage() const { return _currentPage; }

void RouterView::schedule() {
  // sync() clears the flag before it works, so a change emitted while pages are being built queues
  // another turn.
  if (_scheduled) return;
  _scheduled = true;
  QTimer::singleShot(0, this, [this] { sync(); });
}

void RouterView::clear() {
  while (_root->count() > 0) {
    QWidget* w = _root->widget(0);
    _root->removeWidget(w);
    w->deleteLater();
  }
  _built.clear();
  _currentPage = nullptr;
}

void RouterView::sync() {
  _scheduled = false;
  // The cache is keyed by node id alone, so the old router's entries must go before the new stack
  // is looked up.
  if (_hasPending) {
    _hasPending = false;
    disconnect(_changes);
    clear();
    _router = _pending;
    _pending = nullptr;
    if (_router) _changes = connect(_router, &Router::changed, this, &RouterView::schedule);
  }
  if (!_router) return;
  std::unordered_set<quint64> live;
  syncLevel(_router->stack(), _root, live);
  for (auto it = _built.begin(); it != _built.end();) {
    it = live.count(it->first) ? std::next(it) : _built.erase(it);
  }
}

void RouterView::syncLevel(const std::vector<StackNode>& nodes, QStackedWidget* into,
                           std::unordered_set<quint64>& live) {
  std::vector<QWidget*> wanted;
  for (const StackNode& node : nodes) {
    live.insert(node.id);
    auto it = _built.find(node.id);
    // The widget pointer is null when something else deleted the page; the node is then built
    // again under its id.
    if (it == _built.end() || !it->second.widget) it = _built.insert_or_assign(node.id, build(node)).first;
    // A copy, because the recursion below may insert into _built and invalidate the iterator.
    const Built built = it->second;
    if (node.isShell() && built.outlet) syncLevel(node.children, built.outlet, live);
    if (!node.isShell()) _currentPage = built.widget;
    wanted.push_back(built.widget);
  }
  // Backwards, since a removal shifts the indexes after it.
  for (int i = into->count() - 1; i >= 0; --i) {
    QWidget* w = into->widget(i);
    if (std::find(wanted.begin(), wanted.end(), w) == wanted.end()) {
      into->removeWidget(w);
      w->deleteLater();
    }
  }
  // Positions before i already match. With [A, C] shown and [A, B, C] wanted, B goes in at 1,
  // which moves C to 2, where it is left alone.
  for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
    if (into->indexOf(wanted[i]) == i) continue;
    if (into->indexOf(wanted[i]) >= 0) into->removeWidget(wanted[i]);
    into->insertWidget(i, wanted[i]);
  }
  if (!wanted.empty()) into->setCurrentWidget(wanted.back());
}

RouterView::Built RouterView::build(const StackNode& node) {
  Built built;
  if (node.route == nullptr) {
    const PageBuilder& errorPage = _router->config().errorPage;
    built.widget = errorPage ? errorPage(node.state) : nullptr;
    if (!built.widget) {
      auto* label = new QLabel(node.state.error);
      label->setTextFormat(Qt::PlainText);  // the location in it may carry any text
      built.widget = label;
    }
  } else if (node.isShell()) {
    built.outlet = new QStackedWidget;
    built.widget = node.route->buildShell ? node.route->buildShell(node.state, built.outlet) : nullptr;
    // Without a frame the outlet itself stands for the shell, so its pages still show.
    if (!built.widget) built.widget = built.outlet;
  } else {
    built.widget = node.route->buildPage ? node.route->buildPage(node.state) : nullptr;
    if (!built.widget) built.widget = new QWidget;
  }
  return built;
}

}  // namespace ovk::router
