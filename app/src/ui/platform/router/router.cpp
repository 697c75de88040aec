/*
 * Keeps the navigation stack as a tree in which a shell node holds the pages shown inside it;
 * following the last node down leads to the current page. A navigation resolves its location
 * through redirects and the route table, then changes the stack, finishes the completions of pages
 * that left and emits `changed`. `push` and `replace` return a task that ends with the page's
 * result, which is empty unless `pop` supplied one. Nodes point into the routes of `_config`, so
 * that table must not change while they exist.
 */
#include "ui/platform/router/router.h"

#include "ui/platform/router/location.h"

#include <QCoro/QCoroSignal>

#include <deque>

namespace ovk::router {

namespace {

quint64 nextPageId() {
  // Counting starts at 1, which keeps 0 for a state without a node; shells draw from the same
  // count.
  static quint64 last = 0;
  return ++last;
}

// Searches depth first in table order and the first match wins, so "/notes/new" has to stand
// before "/notes/:title" to be reached. On success `shells` holds the enclosing shells, outermost
// first; a shell without a match is taken off again.
bool findRoute(const std::vector<Route>& routes, const QString& path, std::vector<const Route*>& shells,
               const Route*& found, QMap<QString, QString>& params) {
  for (const Route& r : routes) {
    if (r.isShell) {
      shells.push_back(&r);
      if (findRoute(r.routes, path, shells, found, params)) return true;
      shells.pop_back();
      continue;
    }
    if (auto p = matchPattern(r.path, path)) {
      found = &r;
      params = std::move(*p);
      return true;
    }
  }
  return false;
}

// Shells are searched through, but their own names are not compared.
const Route* findNamed(const std::vector<Route>& routes, const QString& name) {
  for (const Route& r : routes) {
    if (r.isShell) {
      if (const Route* inner = findNamed(r.routes, name)) return inner;
    } else if (r.name == name) {
      return &r;
    }
  }
  return nullptr;
}

void finishAll(std::vector<StackNode>& nodes) {
  for (StackNode& node : nodes) {
    finishAll(node.children);
    if (node.completion) node.completion->finish({});
  }
}

// A shell whose last page went leaves with it.
void pruneEmptyShells(std::vector<StackNode>& nodes) {
  for (auto it = nodes.begin(); it != nodes.end();) {
    if (!it->isShell()) {
      ++it;
      continue;
    }
    // Inner shells go first: a shell that held nothing but empty shells is then empty too and
    // leaves in the same pass.
    pruneEmptyShells(it->children);
    it = it->children.empty() ? nodes.erase(it) : std::next(it);
  }
}

int countPages(const std::vector<StackNode>& nodes) {
  int n = 0;
  for (const StackNode& node : nodes) n += node.isShell() ? countPages(node.children) : 1;
  return n;
}

// The coroutine holds its own share of the completion, so the result outlasts the page. One that
// has already finished is not awaited, as its `done` would not come again.
QCoro::Task<std::any> awaitCompletion(std::shared_ptr<PageCompletion> completion) {
  if (!completion->finished()) co_await qCoro(completion.get(), &PageCompletion::done);
  co_return completion->result();
}

}  // namespace

// The first call wins. The end is queued so that waiting code resumes from the event loop and not
// in the middle of a stack change; `_finishing` turns away a second call in between.
void PageCompletion::finish(std::any result) {
  if (_finished || _finishing) return;
  _finishing = true;
  _result = std::move(result);
  QMetaObject::invokeMethod(
      this,
      [this] {
        _finished = true;
        Q_EMIT done();
      },
      Qt::QueuedConnection);
}

Router::Router(RouterConfig config, QObject* parent) : QObject(parent), _config(std::move(config)) {
  if (_config.refresh) connect(_config.refresh, &Notifier::changed, this, &Router::onRefresh);
  // The `changed` of this first navigation goes out before a caller can connect to it.
  go(_config.initialLocation);
}

// Tasks still waiting on a page are finished with an empty result.
Router::~Router() { finishAll(_stack); }

void Router::go(const QString& location, std::any extra) {
  // Resolved before the stack is touched, so a redirect callback or an `error` handler that asks
  // for the current page still sees the old one.
  Match match = resolve(location, std::move(extra));
  std::deque<std::vector<StackNode>> dropped;
  dropped.push_back(std::move(_stack));
  _stack.clear();
  // The shells shown on top stay (with their widgets) when the new page is
  // inside them too; everything else leaves the stack.
  std::vector<StackNode>* level = &_stack;
  std::vector<StackNode>* oldLevel = &dropped.back();
  for (const Route* shell : match.shells) {
    if (oldLevel != nullptr && !oldLevel->empty() && oldLevel->back().route == shell) {
      StackNode kept = std::move(oldLevel->back());
      oldLevel->pop_back();
      dropped.push_back(std::move(kept.children));
      kept.children.clear();
      // The id marks the shell as the same one while its state is renewed. From shell S holding
      // pages A and B, going to C inside S leaves S with its old id and C alone; A and B wait in
      // `dropped` to be finished.
      const quint64 id = kept.id;
      kept.state = match.state;
      kept.state.pageId = id;
      kept.state.router = this;
      level->push_back(std::move(kept));
      oldLevel = &dropped.back();
    } else {
      // Once one level differs, the deeper shells are made new without comparing.
      oldLevel = nullptr;
      level->push_back(makeNode(shell, match.state));
    }
    level = &level->back().children;
  }
  StackNode page = makeNode(match.route, std::move(match.state));
  level->push_back(std::move(page));
  for (auto& nodes : dropped) finishAll(nodes);
  Q_EMIT changed();
}

void Router::goNamed(const QString& name, const QMap<QString, QString>& params,
                     const QMap<QString, QString>& query, std::any extra) {
  const auto location = namedLocation(name, params, query);
  if (!location) {
    Q_EMIT error(name, QStringLiteral("Unknown route name or missing parameter: ") + name);
    return;
  }
  go(*location, std::move(extra));
}

QCoro::Task<std::any> Router::push(const QString& location, std::any extra) {
  auto completion = std::make_shared<PageCompletion>();
  place(resolve(location, std::move(extra)), completion);
  Q_EMIT changed();
  return awaitCompletion(std::move(completion));
}

QCoro::Task<std::any> Router::pushNamed(const QString& name, const QMap<QString, QString>& params,
                                        const QMap<QString, QString>& query, std::any extra) {
  const auto location = namedLocation(name, params, query);
  if (!location) return unknownName(name);
  return push(*location, std::move(extra));
}

QCoro::Task<std::any> Router::replace(const QString& location, std::any extra) {
  Match match = resolve(location, std::move(extra));
  // An emptied shell stays in place so that `place` can reuse it for the new page. Pruning has to
  // wait until after that, or replacing a shell's single page would also replace the shell.
  StackNode replaced = takeTop();
  auto completion = std::make_shared<PageCompletion>();
  place(std::move(match), completion);
  pruneEmptyShells(_stack);
  if (replaced.completion) replaced.completion->finish({});
  Q_EMIT changed();
  return awaitCompletion(std::move(completion));
}

QCoro::Task<std::any> Router::replaceNamed(const QString& name, const QMap<QString, QString>& params,
                                           const QMap<QString, QString>& query, std::any extra) {
  const auto location = namedLocation(name, params, query);
  if (!location) return unknownName(name);
  return replace(*location, std::move(extra));
}

// The stack stays as it is; the caller gets a task that ends with an empty result, so awaiting it
// does not hang.
QCoro::Task<std::any> Router::unknownName(const QString& name) {
  Q_EMIT error(name, QStringLiteral("Unknown route name or missing parameter: ") + name);
  auto completion = std::make_shared<PageCompletion>();
  completion->finish({});
  return awaitCompletion(std::move(completion));
}

void Router::pop(std::any result) {
  // The last page cannot be popped: `result` is dropped and the page's task goes on waiting.
  if (!canPop()) return;
  StackNode page = takeTop();
  pruneEmptyShells(_stack);
  if (page.completion) page.completion->finish(std::move(result));
  Q_EMIT changed();
}

// Takes the page on top out of its shells, which stay even when empty.
StackNode Router::takeTop() {
  std::vector<StackNode>* level = &_stack;
  while (!level->empty() && level->back().isShell()) level = &level->back().children;
  if (level->empty()) return {};
  StackNode page = std::move(level->back());
  level->pop_back();
  return page;
}

bool Router::canPop() const { return countPages(_stack) > 1; }

std::optional<QString> Router::namedLocation(const QString& name, const QMap<QString, QString>& params,
                                             const QMap<QString, QString>& query) const {
  const Route* route = findNamed(_config.routes, name);
  if (route == nullptr) return std::nullopt;
  return fillPattern(route->path, params, query);
}

// The reference points into the stack, so it must not be kept across a navigation.
const RouteState& Router::current() const {
  static const RouteState none;
  const std::vector<StackNode>* level = &_stack;
  while (!level->empty()) {
    const StackNode& top = level->back();
    if (!top.isShell()) return top.state;
    level = &top.children;
  }
  return none;
}

std::optional<Router::Match> Router::matchLocation(const QString& location, const std::any& extra) const {
  const ParsedLocation parsed = parseLocation(location);
  Match match;
  QMap<QString, QString> params;
  if (!findRoute(_config.routes, parsed.path, match.shells, match.route, params)) return std::nullopt;
  match.state.uri = location;
  match.state.path = parsed.path;
  match.state.pattern = match.route->path;
  match.state.name = match.route->name;
  match.state.pathParameters = std::move(params);
  match.state.queryParameters = parsed.query;
  match.state.extra = extra;
  return match;
}

Router::Match Router::resolve(QString location, std::any extra) {
  for (int redirects = 0;; ++redirects) {
    std::optional<Match> match = matchLocation(location, extra);
    RouteState asked;
    if (match) {
      asked = match->state;
    } else {
      asked.uri = location;
      asked.path = parseLocation(location).path;
      asked.extra = extra;
    }
    // Asked even when no route matches, with an empty `pattern`, so the callback can send an
    // unknown location elsewhere. No target, or the same location again, settles the matter.
    const std::optional<QString> target = _config.redirect ? _config.redirect(asked) : std::nullopt;
    if (!target || *target == location) {
      if (match) return std::move(*match);
      return errorMatch(location, QStringLiteral("No route for location: ") + location);
    }
    // With a limit of 2, two redirects are followed and a third target ends in the error page.
    if (redirects >= _config.redirectLimit) {
      return errorMatch(location, QStringLiteral("Too many redirects at: ") + location);
    }
    location = *target;
  }
}

Router::Match Router::errorMatch(const QString& location, const QString& message) {
  Q_EMIT error(location, message);
  // The match names no shells, so the error page lies directly on the stack, outside them.
  Match match;
  match.state.uri = location;
  match.state.path = parseLocation(location).path;
  match.state.error = message;
  return match;
}

StackNode Router::makeNode(const Route* route, RouteState state) {
  StackNode node;
  node.id = nextPageId();
  node.route = route;
  node.state = std::move(state);
  node.state.pageId = node.id;
  node.state.router = this;
  return node;
}

void Router::place(Match match, std::shared_ptr<PageCompletion> completion) {
  std::vector<StackNode>* level = &_stack;
  size_t depth = 0;
  // Reuse the shells already open on top; open the rest.
  while (depth < match.shells.size() && !level->empty() && level->back().route == match.shells[depth]) {
    level = &level->back().children;
    ++depth;
  }
  // If the new page needs shells S and T and just S is open on top, T alone is made here. A
  // matching shell further down the stack is not reused, as the page must end up on top.
  for (; depth < match.shells.size(); ++depth) {
    level->push_back(makeNode(match.shells[depth], match.state));
    level = &level->back().children;
  }
  StackNode page = makeNode(match.route, std::move(match.state));
  page.completion = std::move(completion);
  level->push_back(std::move(page));
}

void Router::onRefresh() {
  if (!_config.redirect) return;
  // A copy, since `go` replaces the stack that the state lives in. A target equal to the current
  // location is ignored, so a refresh that changes nothing leaves the pages alone.
  const RouteState now = current();
  const std::optional<QString> target = _config.redirect(now);
  if (target && *target != now.uri) go(*target);
}

}  // namespace ovk::router
