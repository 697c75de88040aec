// The learner's lists with long replies: for each list, the time from opening
// its page until its first rows show, how much memory that adds, and how late
// the UI thread ever ran meanwhile and while the list is scrolled through to
// its end. The replies come from a devserver in a child process (its copies
// of the bodies are not counted). Prints the targets after the run.
#include "constants/api_constants.h"
#include "dev_server.h"
#include "models/profile_card.h"
#include "platform/connectivity/connectivity_source.h"
#include "platform/router/router.h"
#include "platform/scope/app_env.h"
#include "platform/secure_storage/memory_secret_backend.h"
#include "platform/secure_storage/secure_storage_gate.h"
#include "providers/auth_provider.h"
#include "services/app_storage_service.h"
#include "services/connectivity_service.h"
#include "services/offline_media/offline_cache.h"
#include "shared/components/lazy_grid.h"
#include "shared/components/style/theme.h"
#include "student/flows/bookmarks_flow.h"
#include "student/flows/history_flow.h"
#include "student/flows/profile_landing_flow.h"
#include "student/flows/promotions_flow.h"
#include "student/routes/route_args.h"
#include "student/routes/student_context.h"
#include "student/screens/bookmarks/bookmarks_screen.h"
#include "student/screens/history/history_screen.h"
#include "student/screens/landing/profile_landing_screen.h"
#include "student/screens/payment/components/about_us_dialog.h"
#include "student/screens/topics/topic_lessons_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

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
    list.push_back({{"id", "y" + std::to_string(i)},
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

// Serves every reply from a child process until the parent closes `hold`.
int startServerChild() {
  int portPipe[2], hold[2];
  if (pipe(portPipe) != 0 || pipe(hold) != 0) return -1;
  if (fork() == 0) {
    close(portPipe[0]);
    close(hold[1]);
    dev::DevServer server;
    for (int n : {100, 1000, kLong})
      server.script("GET", "/api/progress/profiles/p-" + std::to_string(n) + "/history",
                    dev::Reply::json(200, historyBody(n)));
    server.script("GET", "/api/bookmarks/profiles/p-" + std::to_string(kLong),
                  dev::Reply::json(200, bookmarksBody(kLong)));
    server.script("GET", "/api/curriculum/units/u-topics/topics",
                  dev::Reply::json(200, topicsBody(kLong, "x")));
    server.script("GET", "/api/curriculum/topics/x0/lessons", dev::Reply::json(200, lessonsBody(10)));
    server.script("GET", "/api/curriculum/units/u-lessons/topics",
                  dev::Reply::json(200, topicsBody(1, "big")));
    server.script("GET", "/api/curriculum/topics/big0/lessons", dev::Reply::json(200, lessonsBody(kLong)));
    server.script("GET", "/api/promotions", dev::Reply::json(200, promotionsBody(kLong)));
    server.script("GET", "/api/profiles/cards", dev::Reply::json(200, cardsBody(kLong)));
    const int port = server.start();
    (void)!write(portPipe[1], &port, sizeof port);
    char c;
    (void)!read(hold[0], &c, 1);  // returns at the parent's exit
    server.stop();
    _exit(0);
  }
  close(portPipe[1]);
  close(hold[0]);
  int port = -1;
  if (read(portPipe[0], &port, sizeof port) != sizeof port) return -1;
  return port;
}

int serverPort = -1;

// Kilobytes of a "VmRSS:"/"VmHWM:" line of /proc/self/status.
double statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
  }
  return 0;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void resetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// How late a 5 ms timer on the UI thread ever fired: the longest stall.
class Lateness final : public QObject {
 public:
  Lateness() {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(kTick);
    connect(&_timer, &QTimer::timeout, this, [this] { _worst = std::max(_worst, _since.restart() - kTick); });
    _since.start();
    _timer.start();
  }
  qint64 worst() const { return _worst; }

 private:
  static constexpr int kTick = 5;
  QTimer _timer;
  QElapsedTimer _since;
  qint64 _worst = 0;
};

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

// The session every page runs in: a stored token the scripted replies do not check.
struct Session {
  Session() {
    ApiConstants::setBaseUrlForTests(QStringLiteral("http://127.0.0.1:%1").arg(serverPort));
    AppEnv::install(std::make_shared<SecureStorageGate>(std::make_shared<MemorySecretBackend>()));
    AppEnv::install(std::make_shared<ConnectivityService>(std::make_unique<AlwaysOnline>()));
    AppEnv::install<OfflineCache>(std::make_shared<NoOfflineContent>());
    theme::loadAppFonts();
    bool stored = false;
    auto store = [&]() -> QCoro::Task<void> {
      co_await ConnectivityService::instance().init();
      Token token;
      token.accessToken = QStringLiteral("bench");
      token.expiryDate = json::fromQDateTime(QDateTime::currentDateTime().addDays(1));
      co_await AppStorageService().storeToken(token);
      stored = true;
    };
    auto run = store();
    while (!stored)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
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

// A page, the name of its list and whether its reply was read (the lessons
// grid has no such mark: its reply counts as read when the grid shows).
struct Opened {
  std::unique_ptr<QWidget> page;
  QString list;
  std::function<bool()> replyRead;
};

Opened open(const std::string& list, int n) {
  const auto context = session->context();
  if (list == "history") {
    auto page = std::make_unique<student::HistoryScreen>(context, cardOf(n));
    auto* flow = page->flow();
    return {std::move(page), QStringLiteral("history-page"), [flow] { return !flow->loading(); }};
  }
  if (list == "bookmarks") {
    auto page = std::make_unique<student::BookmarksScreen>(context, cardOf(n));
    auto* flow = page->flow();
    return {std::move(page), QStringLiteral("bookmarks-list"), [flow] { return !flow->loading(); }};
  }
  if (list == "topics" || list == "lessons") {
    Unit unit;
    unit.id = list == "topics" ? QStringLiteral("u-topics") : QStringLiteral("u-lessons");
    ProgramLevel level;
    level.id = QStringLiteral("g4");
    student::TopicLessonsArgs args{cardOf(n), level, unit, std::nullopt};
    auto page = std::make_unique<student::curriculum::TopicLessonsScreen>(context, std::move(args));
    auto* screen = page.get();
    if (list == "topics")
      return {std::move(page), QStringLiteral("topics-list"), [screen] { return !screen->topicsLoading(); }};
    return {std::move(page), QStringLiteral("lessons-grid"), {}};
  }
  if (list == "promotions") {
    auto page = std::make_unique<student::AboutUsDialog>();
    auto* flow = page->flow();
    return {std::move(page), QStringLiteral("promotions-grid"), [flow] { return !flow->loading(); }};
  }
  auto page = std::make_unique<student::ProfileLandingScreen>(context);
  auto* screen = page.get();
  // The stored cards (none here) show first; the server's reply brings the cards.
  return {std::move(page), QStringLiteral("cards-body"),
          [screen] { return !screen->flow().state().cards.empty(); }};
}

// The list once it shows rows, or null.
LazyGrid* shownList(QWidget* page, const QString& name) {
  auto* grid = page->findChild<LazyGrid*>(name);
  if (!grid || !grid->isVisible() || grid->madeItems().empty()) return nullptr;
  return grid->madeItems().begin()->second->isVisible() ? grid : nullptr;
}

void spinFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct Figures {
  double shownMs = 0;       // from opening the page
  double afterReplyMs = 0;  // from the reply read
  double readLateMs = 0;    // the worst stall until the reply was read
  double openLateMs = 0;    // the worst stall from the reply read until the list settled
  double scrollLateMs = 0;
  double addedMb = 0;
  double widgets = 0;
};
std::map<std::string, Figures> results;

void BM_List(benchmark::State& state, const std::string& list, int n) {
  Figures worst;  // the fastest opening (the first pays for fonts and styles), the worst of the rest
  worst.shownMs = 1e9;
  for (auto _ : state) {
    Figures figures;
    malloc_trim(0);
    resetPeak();
    const double before = statusKb("VmRSS:");
    Lateness lateness;
    QElapsedTimer clock;
    clock.start();
    Opened opened = open(list, n);
    opened.page->resize(1280, 800);
    opened.page->show();
    std::optional<qint64> readAt;
    std::optional<Lateness> listLateness;  // from the reply read on
    while (!shownList(opened.page.get(), opened.list) && clock.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      if (!readAt && opened.replyRead && opened.replyRead()) {
        readAt = clock.elapsed();
        figures.readLateMs = static_cast<double>(lateness.worst());
        listLateness.emplace();
      }
    }
    if (!shownList(opened.page.get(), opened.list)) {
      state.SkipWithError("the list did not show");
      break;
    }
    figures.shownMs = static_cast<double>(clock.elapsed());
    figures.afterReplyMs = static_cast<double>(clock.elapsed() - readAt.value_or(clock.elapsed()));
    // Settled first (a page may make its list again once its other loads answer).
    spinFor(200);
    figures.openLateMs = static_cast<double>(listLateness ? listLateness->worst() : lateness.worst());
    Lateness scrolling;
    // Through the list a page at a time, then to its end.
    const auto step = [&](const std::function<int(QScrollBar*)>& to, int ms) {
      if (auto* list = opened.page->findChild<LazyGrid*>(opened.list)) {
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(to(bar));
      }
      spinFor(ms);
    };
    for (int i = 0; i < 20; ++i) step([](QScrollBar* bar) { return bar->value() + bar->pageStep(); }, 10);
    for (int i = 0; i < 3; ++i) step([](QScrollBar* bar) { return bar->maximum(); }, 20);
    if (auto* list = opened.page->findChild<LazyGrid*>(opened.list))
      figures.widgets = static_cast<double>(list->madeItems().size());
    figures.scrollLateMs = static_cast<double>(scrolling.worst());
    figures.addedMb = (statusKb("VmHWM:") - before) / 1024.0;
    opened.page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spinFor(50);
    worst.shownMs = std::min(worst.shownMs, figures.shownMs);
    worst.addedMb = std::max(worst.addedMb, figures.addedMb);
    worst.afterReplyMs = std::max(worst.afterReplyMs, figures.afterReplyMs);
    worst.readLateMs = std::max(worst.readLateMs, figures.readLateMs);
    worst.openLateMs = std::max(worst.openLateMs, figures.openLateMs);
    worst.scrollLateMs = std::max(worst.scrollLateMs, figures.scrollLateMs);
    worst.widgets = std::max(worst.widgets, figures.widgets);
  }
  const Figures& figures = worst;
  state.counters["shown_ms"] = figures.shownMs;
  state.counters["added_MB"] = figures.addedMb;
  state.counters["after_reply_ms"] = figures.afterReplyMs;
  state.counters["read_late_ms"] = figures.readLateMs;
  state.counters["open_late_ms"] = figures.openLateMs;
  state.counters["scroll_late_ms"] = figures.scrollLateMs;
  state.counters["item_widgets"] = figures.widgets;
  results[list + " " + std::to_string(n)] = figures;
}

void printTargets() {
  std::printf(
      "\nTargets for %d items: the list shows within 1000 ms of the reply, adds at most 200 MB, and "
      "the UI thread is late by at most 50 ms\n",
      kLong);
  std::printf("(read_late: the worst stall while the reply is read, before the list has it)\n");
  std::printf("%-17s %9s %15s %9s %10s %13s %15s %8s  %s\n", "list", "shown_ms", "after_reply_ms", "added_MB",
              "read_late", "open_late_ms", "scroll_late_ms", "widgets", "list met");
  for (const char* list : {"history", "bookmarks", "topics", "lessons", "promotions", "cards"}) {
    const auto found = results.find(std::string(list) + " " + std::to_string(kLong));
    if (found == results.end()) continue;
    const Figures& f = found->second;
    const bool met = f.afterReplyMs <= 1000 && f.addedMb <= 200 && f.openLateMs <= 50 && f.scrollLateMs <= 50;
    std::printf("%-17s %9.0f %15.0f %9.1f %10.0f %13.0f %15.0f %8.0f  %s\n", found->first.c_str(), f.shownMs,
                f.afterReplyMs, f.addedMb, f.readLateMs, f.openLateMs, f.scrollLateMs, f.widgets,
                met ? "yes" : "NO");
  }
  const auto small = results.find("history 100"), large = results.find("history 1000");
  if (small != results.end() && large != results.end() && small->second.shownMs > 0) {
    const double ratio = large->second.shownMs / small->second.shownMs;
    std::printf("history 1000 opens in %.0f ms, 100 in %.0f ms: %.2fx (target at most 1.2x)  %s\n",
                large->second.shownMs, small->second.shownMs, ratio, ratio <= 1.2 ? "yes" : "NO");
  }
}

}  // namespace

int main(int argc, char** argv) {
  serverPort = startServerChild();  // before any thread exists
  if (serverPort <= 0) return 2;
  QApplication app(argc, argv);
  Session shared;
  session = &shared;
  for (int n : {100, 1000, kLong})
    benchmark::RegisterBenchmark(("history/" + std::to_string(n)).c_str(), BM_List, std::string("history"), n)
        ->Iterations(n == kLong ? 1 : 3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  for (const char* list : {"bookmarks", "topics", "lessons", "promotions", "cards"})
    benchmark::RegisterBenchmark((std::string(list) + "/" + std::to_string(kLong)).c_str(), BM_List,
                                 std::string(list), kLong)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTargets();
  return 0;
}
