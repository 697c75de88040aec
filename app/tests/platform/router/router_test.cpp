/*
 * Drives a Router through go, push, replace and pop and compares its stack, current state and
 * futures with what each step should leave. Most tests share one route table and read the stack as
 * a short text, so nesting and order show in one comparison. A push or replace returns a future
 * that finishes when its page leaves, whatever made it leave. Redirects run before a location is
 * settled and again when the refresh notifier fires. The last test puts a RouterView on top, which
 * catches up with the stack on a later turn of the event loop.
 */
#include "ui/platform/router/router.h"

#include "support/test_env.h"
#include "ui/platform/router/location.h"
#include "ui/platform/router/router_view.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace ovk::router {
namespace {

using Params = QMap<QString, QString>;

// The null builder is enough here: these tests read the router's state and never ask for a widget.
Route page(const QString& path, const QString& name) { return Route::page(path, name, nullptr); }

// Two root pages with parameters, plus a shell that holds a topic page and a second shell with the
// lesson page. A root page goes on top of the outer shell, while a topic or lesson page goes
// inside it; the stack tests depend on that difference.
RouterConfig table() {
  RouterConfig config;
  config.routes.push_back(page(QStringLiteral("/"), QStringLiteral("home")));
  config.routes.push_back(page(QStringLiteral("/notes/:title"), QStringLiteral("notes")));
  config.routes.push_back(page(QStringLiteral("/a/:x/b/:y"), QStringLiteral("two")));
  config.routes.push_back(Route::shell(
      nullptr, {page(QStringLiteral("/topic/:topicId"), QStringLiteral("topic")),
                Route::shell(nullptr, {page(QStringLiteral("/lesson/show"), QStringLiteral("lesson"))})}));
  return config;
}

// The route names from the bottom of the stack to the top, shells as "[".."]".
QString shape(const std::vector<StackNode>& nodes) {
  QStringList out;
  for (const StackNode& n : nodes) {
    if (n.isShell()) {
      // A shell's pages are written by the same function, so a lesson inside both shells reads
      // [[lesson]].
      out << QLatin1Char('[') + shape(n.children) + QLatin1Char(']');
    } else {
      // A page node without a route is the error page.
      out << (n.route ? n.route->name : QStringLiteral("error"));
    }
  }
  return out.join(QLatin1Char(' '));
}

TEST(RouterTest, MatchesLocations) {
  struct Case {
    const char* location;
    const char* name;  // "error" when nothing matches
    Params params;
    Params query;
  };
  // Path values and query values are percent-decoded, so a%2Bb becomes a+b. Of a repeated query
  // key the first value wins, and z= stays as a key with an empty value. A trailing slash and a
  // fragment do not affect the match, but letter case does, and a parameter may not be empty:
  // /topic/ matches nothing.
  const Case cases[] = {
      {"/", "home", {}, {}},
      {"/notes/Maths%20notes", "notes", {{QStringLiteral("title"), QStringLiteral("Maths notes")}}, {}},
      {"/notes/x/", "notes", {{QStringLiteral("title"), QStringLiteral("x")}}, {}},
      {"/a/1/b/2?q=a%2Bb&q=second&z=",
       "two",
       {{QStringLiteral("x"), QStringLiteral("1")}, {QStringLiteral("y"), QStringLiteral("2")}},
       {{QStringLiteral("q"), QStringLiteral("a+b")}, {QStringLiteral("z"), QString()}}},
      {"/topic/42#top", "topic", {{QStringLiteral("topicId"), QStringLiteral("42")}}, {}},
      {"/lesson/show", "lesson", {}, {}},
      {"/topic/", "error", {}, {}},
      {"/notes", "error", {}, {}},
      {"/Notes/x", "error", {}, {}},
      {"/nowhere", "error", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    Router router(table());
    int errors = 0;
    QObject::connect(&router, &Router::error, [&] { ++errors; });
    router.go(QString::fromUtf8(c.location), QStringLiteral("extra"));
    const RouteState& state = router.current();
    const bool unknown = QLatin1String(c.name) == QLatin1String("error");
    EXPECT_EQ(state.name, unknown ? QString() : QString::fromUtf8(c.name));
    EXPECT_EQ(errors, unknown ? 1 : 0);
    EXPECT_EQ(state.error.isEmpty(), !unknown);
    // The uri keeps the text as it was given, with encoding, query and fragment, even for an
    // unknown location.
    EXPECT_EQ(state.uri, QString::fromUtf8(c.location));
    if (unknown) continue;
    EXPECT_EQ(state.pathParameters, c.params);
    EXPECT_EQ(state.queryParameters, c.query);
    EXPECT_EQ(std::any_cast<QString>(state.extra), QStringLiteral("extra"));
  }
}

TEST(RouterTest, NamedLocations) {
  Router router(table());
  // The slash in the title becomes %2F, or it would split the parameter into two path segments.
  // The plus in the query becomes %2B so that it reads back as a plus.
  EXPECT_EQ(
      router.namedLocation(QStringLiteral("notes"), {{QStringLiteral("title"), QStringLiteral("a/b c")}},
                           {{QStringLiteral("k"), QStringLiteral("1+1")}}),
      QStringLiteral("/notes/a%2Fb%20c?k=1%2B1"));
  EXPECT_EQ(router.namedLocation(QStringLiteral("lesson")), QStringLiteral("/lesson/show"));
  // The pattern needs a title and none is given, so there is no location, just as for an unknown
  // name.
  EXPECT_EQ(router.namedLocation(QStringLiteral("notes")), std::nullopt);
  EXPECT_EQ(router.namedLocation(QStringLiteral("missing")), std::nullopt);

  router.goNamed(QStringLiteral("notes"), {{QStringLiteral("title"), QStringLiteral("a/b c")}});
  EXPECT_EQ(router.current().pathParameters.value(QStringLiteral("title")), QStringLiteral("a/b c"));

  // An unknown name is reported and changes nothing.
  QStringList errors;
  QObject::connect(&router, &Router::error, [&](const QString& at, const QString&) { errors << at; });
  router.goNamed(QStringLiteral("missing"));
  const auto popped = test::await(router.pushNamed(QStringLiteral("missing")));
  EXPECT_EQ(errors, QStringList({QStringLiteral("missing"), QStringLiteral("missing")}));
  // The outer optional says that the wait ended; the std::any inside carries the pop result and is
  // empty here. A failed push therefore still finishes its future and leaves no caller waiting.
  ASSERT_TRUE(popped.has_value());
  EXPECT_FALSE(popped->has_value());
  EXPECT_EQ(shape(router.stack()), QStringLiteral("notes"));
}

TEST(RouterTest, PushAwaitsThePop) {
  Router router(table());
  EXPECT_FALSE(router.canPop());
  router.pop();  // nothing to pop: ignored
  EXPECT_EQ(shape(router.stack()), QStringLiteral("home"));

  auto first = router.push(QStringLiteral("/notes/a"));
  // The same route can be on the stack twice, each entry with its own parameters and its own
  // future.
  auto second = router.pushNamed(QStringLiteral("notes"), {{QStringLiteral("title"), QStringLiteral("b")}});
  EXPECT_EQ(shape(router.stack()), QStringLiteral("home notes notes"));
  EXPECT_TRUE(router.canPop());

  // The value travels in a std::any to the push of the page on top, so the second future gets 42
  // and the first stays open.
  router.pop(42);
  const auto secondResult = test::await(std::move(second));
  ASSERT_TRUE(secondResult.has_value());
  EXPECT_EQ(std::any_cast<int>(*secondResult), 42);
  EXPECT_EQ(router.location(), QStringLiteral("/notes/a"));

  // A page that leaves through go also finishes its push.
  router.go(QStringLiteral("/"));
  const auto firstResult = test::await(std::move(first));
  ASSERT_TRUE(firstResult.has_value());
  EXPECT_FALSE(firstResult->has_value());

  // And so does one whose router goes away.
  auto router2 = std::make_unique<Router>(table());
  auto third = router2->push(QStringLiteral("/notes/c"));
  router2.reset();
  EXPECT_TRUE(test::await(std::move(third)).has_value());
}

TEST(RouterTest, ShellsKeepTheirOwnStack) {
  Router router(table());
  router.go(QStringLiteral("/topic/1"));
  // The id tells a shell that was kept from a new one with the same pages, which the shape alone
  // cannot do.
  const quint64 shellId = router.stack().front().id;
  auto pushedInShell = router.push(QStringLiteral("/topic/2"));
  EXPECT_EQ(shape(router.stack()), QStringLiteral("[topic topic]"));

  // The lesson route lies in a shell inside the shown one, so the outer shell is reused and only
  // the inner one is added on top of its topic pages.
  router.push(QStringLiteral("/lesson/show"));
  EXPECT_EQ(shape(router.stack()), QStringLiteral("[topic topic [lesson]]"));

  router.push(QStringLiteral("/notes/x"));  // a root page covers the shell
  EXPECT_EQ(shape(router.stack()), QStringLiteral("[topic topic [lesson]] notes"));

  // The first pop takes the root page off, the second the lesson.
  router.pop();
  router.pop();  // the nested shell leaves with its last page
  EXPECT_EQ(shape(router.stack()), QStringLiteral("[topic topic]"));
  EXPECT_EQ(router.location(), QStringLiteral("/topic/2"));

  // Going to another page of the shown shell keeps the shell itself.
  router.go(QStringLiteral("/lesson/show"));
  EXPECT_EQ(shape(router.stack()), QStringLiteral("[[lesson]]"));
  EXPECT_EQ(router.stack().front().id, shellId);
  // The outer shell survived, but its topic pages did not, so the push of /topic/2 has finished.
  EXPECT_TRUE(test::await(std::move(pushedInShell)).has_value());

  router.go(QStringLiteral("/"));
  EXPECT_EQ(shape(router.stack()), QStringLiteral("home"));
  // Going home removed the shell, so the way back builds a new one with another id.
  router.go(QStringLiteral("/topic/1"));
  EXPECT_NE(router.stack().front().id, shellId);
}

TEST(RouterTest, ReplaceTakesThePlaceOfTheTopPage) {
  Router router(table());
  router.go(QStringLiteral("/topic/1"));
  const quint64 shellId = router.stack().front().id;
  // Each future belongs to one page: replacing /topic/2 finishes the first, while the second stays
  // open until /topic/3 is replaced in turn.
  auto replaced = router.push(QStringLiteral("/topic/2"));
  auto replacement = router.replace(QStringLiteral("/topic/3"));
  EXPECT_EQ(shape(router.stack()), QStringLiteral("[topic topic]"));
  EXPECT_EQ(router.stack().front().id, shellId);  // the shell stays
  EXPECT_EQ(router.location(), QStringLiteral("/topic/3"));
  EXPECT_TRUE(test::await(std::move(replaced)).has_value());

  // Home is a root page, so it cannot take the place inside the shell. /topic/3 leaves, the shell
  // stays with /topic/1, and home goes on top of it.
  router.replaceNamed(QStringLiteral("home"));
  EXPECT_EQ(shape(router.stack()), QStringLiteral("[topic] home"));
  EXPECT_TRUE(test::await(std::move(replacement)).has_value());
}

TEST(RouterTest, EveryPageGetsItsOwnId) {
  Router router(table());
  router.go(QStringLiteral("/lesson/show"));
  // Going to the location already shown still makes a new page, so pageId identifies a visit and
  // not a location.
  const quint64 first = router.current().pageId;
  router.go(QStringLiteral("/lesson/show"));
  EXPECT_NE(router.current().pageId, first);
  EXPECT_EQ(router.current().router, &router);
}

// Redirects follow /r/N to /r/N-1 and stop at /r/0.
RouterConfig countdown(int limit) {
  RouterConfig config;
  config.routes.push_back(page(QStringLiteral("/r/:n"), QStringLiteral("r")));
  config.redirectLimit = limit;
  // The start needs no redirect, so the constructor settles at /r/0 before a test case begins.
  config.initialLocation = QStringLiteral("/r/0");
  config.redirect = [](const RouteState& s) -> std::optional<QString> {
    const int n = s.pathParameters.value(QStringLiteral("n")).toInt();
    if (n <= 0) return std::nullopt;
    return QStringLiteral("/r/") + QString::number(n - 1);
  };
  return config;
}

TEST(RouterTest, RedirectLimit) {
  struct Case {
    int hops;
    bool reaches;
  };
  // With a limit of 5, /r/5 takes five redirects and arrives at /r/0. /r/6 has used all five at
  // /r/1 and would need a sixth, so it ends there with an error; /r/40 ends at /r/35.
  for (const Case c : {Case{1, true}, Case{5, true}, Case{6, false}, Case{40, false}}) {
    SCOPED_TRACE(c.hops);
    Router router(countdown(5));
    int errors = 0;
    QObject::connect(&router, &Router::error, [&] { ++errors; });
    router.go(QStringLiteral("/r/") + QString::number(c.hops));
    EXPECT_EQ(router.location(),
              c.reaches ? QStringLiteral("/r/0") : QStringLiteral("/r/") + QString::number(c.hops - 5));
    EXPECT_EQ(router.current().error.isEmpty(), c.reaches);
    EXPECT_EQ(errors, c.reaches ? 0 : 1);
  }

  // A loop between two locations ends at the error page too.
  RouterConfig loop = table();
  loop.redirect = [](const RouteState& s) -> std::optional<QString> {
    return s.path == QStringLiteral("/notes/a") ? QStringLiteral("/notes/b") : QStringLiteral("/notes/a");
  };
  Router router(std::move(loop));
  // No go is needed: the constructor already sends the initial location through the redirect.
  EXPECT_FALSE(router.current().error.isEmpty());
}

TEST(RouterTest, UnknownLocationsAreOfferedToTheRedirect) {
  RouterConfig config = table();
  config.redirect = [](const RouteState& s) -> std::optional<QString> {
    // An unmatched location has an empty pattern. The redirect sees it before an error page is
    // settled on, and can send it home.
    if (s.pattern.isEmpty()) return QStringLiteral("/");
    return std::nullopt;
  };
  Router router(std::move(config));
  router.go(QStringLiteral("/nowhere"));
  EXPECT_EQ(router.current().name, QStringLiteral("home"));
}

TEST(RouterTest, RefreshRerunsTheRedirect) {
  // The config holds only a pointer to the notifier and the redirect captures the flag by
  // reference, so both are declared before the router and outlive it.
  Notifier signedIn;
  bool in = false;
  RouterConfig config = table();
  config.refresh = &signedIn;
  config.initialLocation = QStringLiteral("/notes/x");
  config.redirect = [&](const RouteState& s) -> std::optional<QString> {
    if (in && s.pattern != QStringLiteral("/")) return QStringLiteral("/");
    if (!in && s.pattern == QStringLiteral("/")) return QStringLiteral("/notes/login");
    return std::nullopt;
  };
  Router router(std::move(config));
  router.push(QStringLiteral("/notes/y"));
  int changes = 0;
  QObject::connect(&router, &Router::changed, [&] { ++changes; });

  signedIn.notifyListeners();  // nothing changed: the stack stays
  EXPECT_EQ(shape(router.stack()), QStringLiteral("notes notes"));
  EXPECT_EQ(changes, 0);

  in = true;
  // Signed in, the redirect sends the notes page to /, and the page pushed above it goes too.
  signedIn.notifyListeners();
  EXPECT_EQ(shape(router.stack()), QStringLiteral("home"));
  in = false;
  // The way back passes through / to /notes/login. That matches the notes pattern, which the
  // redirect lets through when signed out, so it stops there. Each of the two effective refreshes
  // emits changed once.
  signedIn.notifyListeners();
  EXPECT_EQ(router.location(), QStringLiteral("/notes/login"));
  EXPECT_EQ(changes, 2);
}

TEST(LocationTest, FillAndParseAgree) {
  // Unescaped, the ?, # and & would end the path or split the query, and the % would start an
  // escape. The filled location has to parse back to the same maps.
  const Params params{{QStringLiteral("title"), QStringLiteral("50% off?#&")}};
  const auto location =
      fillPattern(QStringLiteral("/notes/:title"), params, {{QStringLiteral("a b"), QStringLiteral("=&")}});
  ASSERT_TRUE(location.has_value());
  EXPECT_EQ(matchPattern(QStringLiteral("/notes/:title"), parseLocation(*location).path), params);
  EXPECT_EQ(parseLocation(*location).query, Params({{QStringLiteral("a b"), QStringLiteral("=&")}}));
}

// The view follows the router a turn later; pages that left are deleted.
TEST(RouterViewTest, FollowsTheStackAndDefersDeletion) {
  RouterConfig config;
  config.routes.push_back(Route::page(QStringLiteral("/"), QStringLiteral("home"),
                                      [](const RouteState& s) { return new QLabel(s.name); }));
  config.routes.push_back(Route::page(QStringLiteral("/p/:n"), QStringLiteral("p"), [](const RouteState& s) {
    return new QLabel(s.pathParameters.value(QStringLiteral("n")));
  }));
  Router router(config);
  RouterView view(&router);
  // The constructor shows the first page at once; only later changes wait for a turn.
  auto* home = qobject_cast<QLabel*>(view.currentPage());
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->text(), QStringLiteral("home"));

  router.push(QStringLiteral("/p/1"));
  EXPECT_EQ(view.currentPage(), home);  // not yet
  ASSERT_TRUE(test::spinUntil([&] { return view.currentPage() != home; }));
  // QPointer turns null when the widget is deleted, so the deletion can be watched without
  // touching a dead page.
  QPointer<QWidget> pushed = view.currentPage();

  // Three changes within one turn: the view only has to catch up with their net result, which is
  // home again.
  router.pop();
  router.push(QStringLiteral("/p/2"));
  router.pop();
  ASSERT_TRUE(test::spinUntil([&] { return view.currentPage() == home; }));
  ASSERT_TRUE(test::spinUntil([&] { return pushed.isNull(); }));

  // A new router replaces every page, on the next turn.
  Router other(config);
  other.go(QStringLiteral("/p/9"));
  QPointer<QWidget> oldHome = home;
  // A second call with the same router before the turn comes must do no harm, and the old page is
  // still shown right after it.
  view.setRouter(&other);
  view.setRouter(&other);
  EXPECT_EQ(view.currentPage(), home);
  ASSERT_TRUE(test::spinUntil([&] { return oldHome.isNull(); }));
  EXPECT_EQ(qobject_cast<QLabel*>(view.currentPage())->text(), QStringLiteral("9"));
}

}  // namespace
}  // namespace ovk::router
