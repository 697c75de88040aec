// The learner's lists and the school's people and billing lists with long replies: for
// each list, the time from opening its page until its first rows show and
// from its reply's arrival until then, how much memory that adds, and how
// late the UI thread ever ran meanwhile and while the list is scrolled
// through to its end. The replies come from a devserver in a child process
// (its copies of the bodies are not counted). The history page opens with
// 1,000 entries and with 100 in alternated pairs. Prints the targets after
// the run.
#include "bench_support.h"
#include "core/models/profile_card.h"
#include "core/platform/connectivity/connectivity_source.h"
#include "core/platform/http/http_client.h"
#include "core/platform/scope/app_env.h"
#include "core/providers/auth_provider.h"
#include "core/services/auth_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/offline_media/offline_cache.h"
#include "core/student/flows/bookmarks_flow.h"
#include "core/student/flows/history_flow.h"
#include "core/student/flows/profile_landing_flow.h"
#include "core/student/flows/promotions_flow.h"
#include "core/student/flows/route_args.h"
#include "dev_server.h"
#include "people_body.h"
#include "ui/admin/billing/list/billing.h"
#include "ui/admin/people/people_list.h"
#include "ui/admin/people/people_table.h"
#include "ui/platform/router/router.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/bookmarks/bookmarks_screen.h"
#include "ui/student/screens/history/history_screen.h"
#include "ui/student/screens/landing/profile_landing_screen.h"
#include "ui/student/screens/payment/components/about_us_dialog.h"
#include "ui/student/screens/topics/topic_lessons_screen.h"
#include "ui/student/shared/components/account_menu_button.h"
#include "ui/student/student_context.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using namespace ovk;

constexpr int kLong = 100000;

std::string historyBody(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    list.push_back({{"id", "h" + k},
                    {"completed", i % 3 == 0},
                    {"percent", i % 100},
                    {"time_spent_seconds", i},
                    {"lesson", {{"id", "l" + k}, {"code", "L" + k}, {"name", "Lesson " + k}}}});
  }
  return Json{{"history", list}}.dump();
}

std::string bookmarksBody(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    list.push_back({{"id", "b" + k}, {"lesson", {{"id", "l" + k}, {"name", "Lesson " + k}}}});
  }
  return Json{{"bookmarks", list}}.dump();
}

std::string topicsBody(int n, const std::string& prefix) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"id", prefix + std::to_string(i)}, {"name", "Topic " + std::to_string(i)}});
  return Json{{"topics", list}}.dump();
}

std::string lessonsBody(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"id", bench::numbered("y", i)},
                    {"name", "Lesson " + std::to_string(i)},
                    {"media", {{{"media_type", i % 2 ? "VIDEO" : "AUDIO"}}}}});
  return Json{{"lessons", list}}.dump();
}

std::string promotionsBody(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"id", i}, {"media_type", "TEXT"}, {"title", "Item " + std::to_string(i)}});
  return Json{{"promotions", list}}.dump();
}

std::string cardsBody(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i)
    list.push_back(
        {{"profile", {{"id", "p-" + std::to_string(i)}, {"name", "Learner " + std::to_string(i)}}}});
  return Json{{"cards", list}}.dump();
}

// A school's transactions as the billing list's server sends them, one page holding all.
std::string billingBody(int n) {
  Json list = Json::array();
  for (int i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    Json t{{"id", i},
           {"code", "TX-" + k},
           {"plan_name", "School monthly plan"},
           {"amount", 12000},
           {"amount_received", 12000},
           {"mpesa_receipt_no", "QK" + k + "AB"},
           {"phone_no", "254700000003"},
           {"status", i % 7 ? "success" : "failed"},
           {"payment_method", "mpesa"},
           {"currency", "KES"},
           {"created_at", "2026-11-23T03:15:00Z"}};
    if (i % 50 == 0) t["subscription"] = {{"id", "sub-" + k}, {"subscription_plan", {{"name", "Monthly"}}}};
    list.push_back(std::move(t));
  }
  return Json{{"data", list}, {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", n}}}}.dump();
}

// Set by the parent while the cards page is measured: every other page's
// account menu asks for the cards too, and gets an account's few. Shared
// with the devserver's child process.
std::atomic<bool>* longCards = nullptr;

// Every reply the lists ask for.
void scriptReplies(dev::DevServer& server) {
  for (int n : {100, 1000, kLong})
    server.script("GET", "/api/progress/profiles/p-" + std::to_string(n) + "/history",
                  dev::Reply::json(200, historyBody(n)));
  server.script("GET", "/api/bookmarks/profiles/p-" + std::to_string(kLong),
                dev::Reply::json(200, bookmarksBody(kLong)));
  server.script("GET", "/api/curriculum/units/u-topics/topics",
                dev::Reply::json(200, topicsBody(kLong, "x")));
  server.script("GET", "/api/curriculum/topics/x0/lessons", dev::Reply::json(200, lessonsBody(10)));
  server.script("GET", "/api/curriculum/units/u-lessons/topics", dev::Reply::json(200, topicsBody(1, "big")));
  server.script("GET", "/api/curriculum/topics/big0/lessons", dev::Reply::json(200, lessonsBody(kLong)));
  server.script("GET", "/api/promotions", dev::Reply::json(200, promotionsBody(kLong)));
  const dev::Reply many = dev::Reply::json(200, cardsBody(kLong)), few = dev::Reply::json(200, cardsBody(3));
  server.script("GET", "/api/profiles/cards",
                [many, few](const dev::RecordedRequest&) { return longCards->load() ? many : few; });
  server.script("GET", "/api/students/quick-list/:id/",
                dev::Reply::json(200, bench::peopleBody(kLong, true)));
  server.script("GET", "/api/school/teachers/:id/", dev::Reply::json(200, bench::peopleBody(kLong, false)));
  server.script("GET", "/api/school/billing/:id/", dev::Reply::json(200, billingBody(kLong)));
}

// The stalls of the UI thread are seen by how late a 5 ms timer fires.
constexpr int kStallTickMs = 5;

using ovk::bench::runUntil;
using ovk::bench::spinFor;

class AlwaysOnline final : public ConnectivitySource {
 public:
  std::optional<QList<ConnectionKind>> current() override {
    return QList<ConnectionKind>{ConnectionKind::Wifi};
  }
  void watch() override {}
};

class NoOfflineContent final : public OfflineCache {
 public:
  NoOfflineContent() : OfflineCache(QString()) {}
  bool hasContent(const QString&) const override { return false; }
};

// The session every page runs in: the administrator's, whose token the
// learner's scripted replies do not check.
struct Session {
  explicit Session(const bench::DevServerChild& server) {
    server.installAppEnv();
    AppEnv::install(std::make_shared<ConnectivityService>(std::make_unique<AlwaysOnline>()));
    AppEnv::install<OfflineCache>(std::make_shared<NoOfflineContent>());
    theme::loadAppFonts();
    bench::runToEnd(ConnectivityService::instance().init());
    signedIn = bench::signInWithToken(server.adminToken()).has_value();
    router::RouterConfig config;
    const auto blank = [](const router::RouteState&) -> QWidget* { return nullptr; };
    for (const char* name : {"home", "lesson-player", "payment", "student-home"})
      config.routes.push_back(router::Route::page(QString::fromLatin1(name) == QLatin1String("home")
                                                      ? QStringLiteral("/")
                                                      : QStringLiteral("/") + QString::fromLatin1(name),
                                                  QString::fromLatin1(name), blank));
    pages = std::make_unique<router::Router>(std::move(config));
    auth = std::make_unique<AuthProvider>(AuthService(), nullptr);
  }
  student::StudentContext context() const { return {auth.get(), pages.get()}; }

  bool signedIn = false;
  std::unique_ptr<router::Router> pages;
  std::unique_ptr<AuthProvider> auth;
};

Session* session = nullptr;

ProfileCard cardOf(int n) {
  ProfileCard card;
  card.profile.id = QStringLiteral("p-%1").arg(n);
  card.profile.name = QStringLiteral("Amani");
  return card;
}

// A page, the path its list's reply comes from (its end, or a part when it
// ends in '/'), and its list once that shows rows (else null).
struct Opened {
  std::unique_ptr<QWidget> page;
  QString replyPath;
  std::function<QAbstractScrollArea*()> shownList;

  bool isListReply(const QString& path) const {
    return replyPath.endsWith(u'/') ? path.contains(replyPath) : path.endsWith(replyPath);
  }
};

// The grid once it shows rows, or null.
std::function<QAbstractScrollArea*()> shownGrid(QWidget* page, const QString& name) {
  return [page, name]() -> QAbstractScrollArea* {
    auto* grid = page->findChild<LazyGrid*>(name);
    if (!grid || !grid->isVisible() || grid->madeItems().empty()) return nullptr;
    return grid->madeItems().begin()->second->isVisible() ? grid : nullptr;
  };
}

Opened open(const std::string& list, int n) {
  const auto context = session->context();
  if (list == "history") {
    auto page = std::make_unique<student::HistoryScreen>(context, cardOf(n));
    auto shown = shownGrid(page.get(), QStringLiteral("history-page"));
    return {std::move(page), QStringLiteral("/history"), shown};
  }
  if (list == "bookmarks") {
    auto page = std::make_unique<student::BookmarksScreen>(context, cardOf(n));
    auto shown = shownGrid(page.get(), QStringLiteral("bookmarks-list"));
    return {std::move(page), QStringLiteral("/api/bookmarks/profiles/"), shown};
  }
  if (list == "topics" || list == "lessons") {
    Unit unit;
    unit.id = list == "topics" ? QStringLiteral("u-topics") : QStringLiteral("u-lessons");
    ProgramLevel level;
    level.id = QStringLiteral("g4");
    student::TopicLessonsArgs args{cardOf(n), level, unit, std::nullopt};
    auto page = std::make_unique<student::curriculum::TopicLessonsScreen>(context, std::move(args));
    if (list == "topics") {
      auto shown = shownGrid(page.get(), QStringLiteral("topics-list"));
      return {std::move(page), QStringLiteral("/topics"), shown};
    }
    auto shown = shownGrid(page.get(), QStringLiteral("lessons-grid"));
    return {std::move(page), QStringLiteral("/lessons"), shown};
  }
  if (list == "promotions") {
    auto page = std::make_unique<student::AboutUsDialog>();
    auto shown = shownGrid(page.get(), QStringLiteral("promotions-grid"));
    return {std::move(page), QStringLiteral("/api/promotions"), shown};
  }
  if (list == "students" || list == "teachers") {
    const bool students = list == "students";
    auto page = std::make_unique<admin::PeopleList>(
        students ? admin::PeopleSide::forStudents() : admin::PeopleSide::forTeachers(),
        admin::AdminContext{});
    admin::PeopleTableView* table = page->table();
    return {std::move(page),
            students ? QStringLiteral("/students/quick-list/") : QStringLiteral("/school/teachers/"),
            [table, n]() -> QAbstractScrollArea* {
              return table->isVisible() && table->rowCount() == n ? table : nullptr;
            }};
  }
  if (list == "billing") {
    auto page = std::make_unique<admin::BillingList>(admin::AdminContext{});
    auto* table = page->findChild<QAbstractItemView*>(QStringLiteral("billing-table"));
    return {std::move(page), QStringLiteral("/school/billing/"), [table, n]() -> QAbstractScrollArea* {
              return table && table->isVisible() && table->model()->rowCount() == n ? table : nullptr;
            }};
  }
  // The stored cards (none here) show first; the server's reply brings the cards.
  auto page = std::make_unique<student::ProfileLandingScreen>(context);
  auto shown = shownGrid(page.get(), QStringLiteral("cards-body"));
  return {std::move(page), QStringLiteral("/api/profiles/cards"), shown};
}

// Shows the page and waits until its list shows rows (a minute at most);
// false when it never did.
bool showUntilRows(Opened& opened, const QElapsedTimer& clock) {
  opened.page->resize(1280, 800);
  opened.page->show();
  runUntil([&] { return opened.shownList() || clock.elapsed() >= 60000; });
  return opened.shownList() != nullptr;
}

// Closes the page, its deferred deletions done.
void closePage(Opened& opened) {
  opened.page.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  spinFor(50);
}

// A grid's item widgets, or the widgets a table puts in its cells.
int itemWidgets(QAbstractScrollArea* list) {
  if (auto* grid = qobject_cast<LazyGrid*>(list)) return static_cast<int>(grid->madeItems().size());
  if (auto* table = qobject_cast<QAbstractItemView*>(list))
    return static_cast<int>(table->viewport()->findChildren<QWidget*>().size());
  return 0;
}

struct Figures {
  double shownMs = 0;       // from opening the page
  double afterReplyMs = 0;  // from the list's reply arriving
  double openLateMs = 0;    // the worst stall from opening the page until the list settled
  double scrollLateMs = 0;  // the worst stall while it is scrolled through
  double addedMb = 0;
  double widgets = 0;
};
std::map<std::string, Figures> results;

void BM_List(benchmark::State& state, const std::string& list, int n) {
  Figures worst;  // the fastest opening (the first pays for fonts and styles), the worst of the rest
  worst.shownMs = 1e9;
  for (auto _ : state) {
    Figures figures;
    const bench::PeakRise rise;
    QElapsedTimer clock;
    clock.start();
    bench::UiLateness lateness(kStallTickMs);
    longCards->store(list == "cards");
    Opened opened = open(list, n);
    // When the list's reply was in (the last one, should the page ask twice).
    std::optional<qint64> replyAt;
    const QMetaObject::Connection arrivals =
        QObject::connect(&AppEnv::get<http::HttpClient>().manager(), &QNetworkAccessManager::finished,
                         opened.page.get(), [&](QNetworkReply* reply) {
                           if (opened.isListReply(reply->url().path())) replyAt = clock.elapsed();
                         });
    const bool shown = showUntilRows(opened, clock);
    QObject::disconnect(arrivals);
    if (!shown) {
      state.SkipWithError("the list did not show");
      break;
    }
    figures.shownMs = static_cast<double>(clock.elapsed());
    figures.afterReplyMs = static_cast<double>(clock.elapsed() - replyAt.value_or(0));
    // Settled first (a page may make its list again once its other loads answer).
    spinFor(200);
    figures.openLateMs = lateness.worstMs();
    bench::UiLateness scrolling(kStallTickMs);
    // Through the list a page at a time, then to its end.
    const auto step = [&](const std::function<int(QScrollBar*)>& to, int ms) {
      if (QAbstractScrollArea* shown = opened.shownList()) {
        QScrollBar* bar = shown->verticalScrollBar();
        bar->setValue(to(bar));
      }
      spinFor(ms);
    };
    for (int i = 0; i < 20; ++i) step([](QScrollBar* bar) { return bar->value() + bar->pageStep(); }, 10);
    for (int i = 0; i < 3; ++i) step([](QScrollBar* bar) { return bar->maximum(); }, 20);
    if (QAbstractScrollArea* shown = opened.shownList()) figures.widgets = itemWidgets(shown);
    figures.scrollLateMs = scrolling.worstMs();
    figures.addedMb = rise.mb();
    closePage(opened);
    worst.shownMs = std::min(worst.shownMs, figures.shownMs);
    worst.addedMb = std::max(worst.addedMb, figures.addedMb);
    worst.afterReplyMs = std::max(worst.afterReplyMs, figures.afterReplyMs);
    worst.openLateMs = std::max(worst.openLateMs, figures.openLateMs);
    worst.scrollLateMs = std::max(worst.scrollLateMs, figures.scrollLateMs);
    worst.widgets = std::max(worst.widgets, figures.widgets);
  }
  const Figures& figures = worst;
  state.counters["shown_ms"] = figures.shownMs;
  state.counters["added_MB"] = figures.addedMb;
  state.counters["after_reply_ms"] = figures.afterReplyMs;
  state.counters["open_late_ms"] = figures.openLateMs;
  state.counters["scroll_late_ms"] = figures.scrollLateMs;
  state.counters["item_widgets"] = figures.widgets;
  results[list + " " + std::to_string(n)] = figures;
}

// The history page opened with 100 entries and with 1,000, in pairs whose
// order alternates, so a change of the machine's load meets both sizes
// alike; a warm-up pair first (the first page pays for fonts and styles).
// Gives the median time of each size and the median of the pairs' ratios.
struct HistoryPairs {
  double smallMs = 0;
  double largeMs = 0;
  double ratio = 0;
  int pairs = 0;
};
std::optional<HistoryPairs> historyPairs;

// The time from opening the history page of `n` entries until its rows show, or nothing.
std::optional<double> historyOpenMs(int n) {
  malloc_trim(0);
  QElapsedTimer clock;
  clock.start();
  Opened opened = open("history", n);
  const bool shown = showUntilRows(opened, clock);
  const auto ms = static_cast<double>(clock.elapsed());
  closePage(opened);
  return shown ? std::optional<double>(ms) : std::nullopt;
}

void BM_HistoryPairs(benchmark::State& state) {
  constexpr int kSmall = 100, kLarge = 1000;
  if (!historyOpenMs(kSmall) || !historyOpenMs(kLarge)) {
    state.SkipWithError("the history did not show");
    return;
  }
  std::vector<double> small, large, ratios;
  for (auto _ : state) {
    const bool smallFirst = small.size() % 2 == 0;
    const std::optional<double> first = historyOpenMs(smallFirst ? kSmall : kLarge);
    const std::optional<double> second = historyOpenMs(smallFirst ? kLarge : kSmall);
    if (!first || !second) {
      state.SkipWithError("the history did not show");
      return;
    }
    small.push_back(smallFirst ? *first : *second);
    large.push_back(smallFirst ? *second : *first);
    ratios.push_back(large.back() / small.back());
  }
  HistoryPairs figures{bench::median(small), bench::median(large), bench::median(ratios),
                       static_cast<int>(ratios.size())};
  state.counters["small_ms"] = figures.smallMs;
  state.counters["large_ms"] = figures.largeMs;
  state.counters["ratio"] = figures.ratio;
  historyPairs = figures;
}

const char* const kLists[] = {"history", "bookmarks", "topics",   "lessons", "promotions",
                              "cards",   "students",  "teachers", "billing"};

void printTargets() {
  std::printf(
      "\nTargets for %d items: the list shows within 1000 ms of its reply, adds at most 200 MB, and "
      "the UI thread is late by at most 50 ms, while it opens (reading the reply included) and while it "
      "is scrolled\n",
      kLong);
  std::printf("%-17s %9s %15s %9s %13s %15s %8s  %s\n", "list", "shown_ms", "after_reply_ms", "added_MB",
              "open_late_ms", "scroll_late_ms", "widgets", "list met");
  for (const char* list : kLists) {
    const auto found = results.find(std::string(list) + " " + std::to_string(kLong));
    if (found == results.end()) continue;
    const Figures& f = found->second;
    const bool met = f.afterReplyMs <= 1000 && f.addedMb <= 200 && f.openLateMs <= 50 && f.scrollLateMs <= 50;
    std::printf("%-17s %9.0f %15.0f %9.1f %13.0f %15.0f %8.0f  %s\n", found->first.c_str(), f.shownMs,
                f.afterReplyMs, f.addedMb, f.openLateMs, f.scrollLateMs, f.widgets, met ? "yes" : "NO");
  }
  if (historyPairs) {
    const HistoryPairs& h = *historyPairs;
    std::printf(
        "history 1000 opens in %.0f ms, 100 in %.0f ms (medians of %d alternated pairs); the pairs' median "
        "ratio %.2fx (target at most 1.2x)  %s\n",
        h.largeMs, h.smallMs, h.pairs, h.ratio, h.ratio <= 1.2 ? "yes" : "NO");
  }
}

}  // namespace

void registerAccountMenuBenchmarks();
void printAccountMenuTargets();

int main(int argc, char** argv) {
  void* flag =
      mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (flag == MAP_FAILED) return 2;
  longCards = new (flag) std::atomic<bool>(false);
  const bench::DevServerChild server(scriptReplies);  // before any thread exists
  if (!server.started()) return 2;
  QApplication app(argc, argv);
  Session shared(server);
  if (!shared.signedIn) {
    std::fprintf(stderr, "the administrator could not sign in\n");
    return 2;
  }
  session = &shared;
  benchmark::RegisterBenchmark("history/pairs", BM_HistoryPairs)
      ->Iterations(15)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (const char* list : kLists) {
    benchmark::RegisterBenchmark((std::string(list) + "/" + std::to_string(kLong)).c_str(), BM_List,
                                 std::string(list), kLong)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  registerAccountMenuBenchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTargets();
  printAccountMenuTargets();
  return 0;
}

// The account menu of a page header with the account's 100,000 cards: the
// time from the cards' reply until the menu, pressed as soon as they are in,
// shows its rows, how late the UI thread ran meanwhile and while the rows are
// scrolled through, and what memory that adds.
namespace {

void BM_AccountMenu(benchmark::State& state, int n) {
  Figures worst;
  for (auto _ : state) {
    Figures figures;
    const bench::PeakRise rise;
    QElapsedTimer clock;
    clock.start();
    bench::UiLateness lateness(kStallTickMs);
    longCards->store(n == kLong);  // else the account's three
    auto page = std::make_unique<QWidget>();
    page->resize(1280, 800);
    auto* button =
        new AccountMenuButton(session->context(), cardOf(5), theme::color(theme::kNavy), 30, page.get());
    button->adjustSize();
    button->move(page->width() - button->width() - 16, 10);
    std::optional<qint64> replyAt, pressedAt;
    std::optional<bench::UiLateness> sincePress;
    const QMetaObject::Connection arrivals =
        QObject::connect(&AppEnv::get<http::HttpClient>().manager(), &QNetworkAccessManager::finished,
                         page.get(), [&](QNetworkReply* reply) {
                           if (reply->url().path().endsWith(QLatin1String("/api/profiles/cards")))
                             replyAt = clock.elapsed();
                         });
    page->show();
    const auto shownList = [&]() -> LazyGrid* {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      auto* list = menu ? menu->findChild<LazyGrid*>(QStringLiteral("profile-list")) : nullptr;
      if (!list || !list->isVisible() || list->madeItems().empty()) return nullptr;
      return list->madeItems().begin()->second->isVisible() ? list : nullptr;
    };
    runUntil([&] {
      // Pressed as soon as the cards are in.
      if (button->cards().cards().size() == static_cast<std::size_t>(n) && !pressedAt) {
        pressedAt = clock.elapsed();
        sincePress.emplace(kStallTickMs);
        // Next round, not while the loop is about to sleep.
        QTimer::singleShot(0, button, &AccountMenuButton::click);
      }
      return shownList() || clock.elapsed() >= 60000;
    });
    QObject::disconnect(arrivals);
    if (!shownList()) {
      state.SkipWithError("the menu did not show its rows");
      break;
    }
    figures.shownMs = static_cast<double>(clock.elapsed());
    figures.afterReplyMs = static_cast<double>(clock.elapsed() - replyAt.value_or(0));
    // The menu's own part: from the press, the cards read.
    const auto pressToRows = static_cast<double>(clock.elapsed() - pressedAt.value_or(0));
    spinFor(200);
    figures.openLateMs = lateness.worstMs();
    const auto pressLate = sincePress ? sincePress->worstMs() : 0.0;
    bench::UiLateness scrolling(kStallTickMs);
    const auto step = [&](const std::function<int(QScrollBar*)>& to, int ms) {
      if (LazyGrid* shown = shownList()) {
        QScrollBar* bar = shown->verticalScrollBar();
        bar->setValue(to(bar));
      }
      spinFor(ms);
    };
    for (int i = 0; i < 20; ++i) step([](QScrollBar* bar) { return bar->value() + bar->pageStep(); }, 10);
    for (int i = 0; i < 3; ++i) step([](QScrollBar* bar) { return bar->maximum(); }, 20);
    if (LazyGrid* shown = shownList()) figures.widgets = itemWidgets(shown);
    figures.scrollLateMs = scrolling.worstMs();
    figures.addedMb = rise.mb();
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spinFor(50);
    worst = figures;
    state.counters["press_to_rows_ms"] = pressToRows;
    state.counters["press_late_ms"] = pressLate;
  }
  state.counters["shown_ms"] = worst.shownMs;
  state.counters["added_MB"] = worst.addedMb;
  state.counters["after_reply_ms"] = worst.afterReplyMs;
  state.counters["open_late_ms"] = worst.openLateMs;
  state.counters["scroll_late_ms"] = worst.scrollLateMs;
  state.counters["item_widgets"] = worst.widgets;
  results["account menu " + std::to_string(n)] = worst;
}

}  // namespace

void registerAccountMenuBenchmarks() {
  // Beside the account's few cards, for what opening any menu costs.
  for (int n : {3, kLong})
    benchmark::RegisterBenchmark(("account menu/" + std::to_string(n)).c_str(), BM_AccountMenu, n)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void printAccountMenuTargets() {
  const auto found = results.find("account menu " + std::to_string(kLong));
  if (found == results.end()) return;
  const Figures& f = found->second;
  const bool met = f.afterReplyMs <= 1000 && f.addedMb <= 200 && f.openLateMs <= 50 && f.scrollLateMs <= 50;
  std::printf("%-17s %9.0f %15.0f %9.1f %13.0f %15.0f %8.0f  %s\n", found->first.c_str(), f.shownMs,
              f.afterReplyMs, f.addedMb, f.openLateMs, f.scrollLateMs, f.widgets, met ? "yes" : "NO");
}
