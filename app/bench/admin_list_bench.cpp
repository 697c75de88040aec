// The admin students' and teachers' pages on a reply of 100,000 people, sent
// by a devserver in a child process (its copies of the body are not counted).
// Per page: the time from asking for the page to its rows drawn (the transfer
// on loopback included), how far the resident peak rises over the size
// before, and how late a 16 ms timer of the UI thread fires meanwhile.
#include "core/constants/api_constants.h"
#include "core/json/iso_date.h"
#include "core/models/token.h"
#include "core/platform/scope/app_env.h"
#include "core/platform/secure_storage/memory_secret_backend.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "core/services/app_storage_service.h"
#include "core/services/auth_service.h"
#include "demo_model.h"
#include "dev_server.h"
#include "event_wait.h"
#include "people_body.h"
#include "ui/admin/people/people_list.h"
#include "ui/admin/people/people_table.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr int kPeople = 100000;
constexpr int kTickMs = 16;

int serverPort = -1;
std::string token;

// The devserver in a child process until the parent exits; gives its port
// and a signed-in administrator's token.
pid_t startServerChild() {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    ovk::dev::DevServer server;
    server.script("GET", "/api/students/quick-list/:id/",
                  ovk::dev::Reply::json(200, ovk::bench::peopleBody(kPeople, true)));
    server.script("GET", "/api/school/teachers/:id/",
                  ovk::dev::Reply::json(200, ovk::bench::peopleBody(kPeople, false)));
    std::string issued;
    {
      std::lock_guard lock(server.modelMutex());
      issued = server.model().issueToken(3);  // the demo school's administrator
    }
    const int port = server.start();
    const int length = static_cast<int>(issued.size());
    (void)!write(out[1], &port, sizeof port);
    (void)!write(out[1], &length, sizeof length);
    (void)!write(out[1], issued.data(), issued.size());
    close(out[1]);
    for (;;) pause();
  }
  close(out[1]);
  int length = 0;
  if (read(out[0], &serverPort, sizeof serverPort) != sizeof serverPort ||
      read(out[0], &length, sizeof length) != sizeof length || length <= 0 || length > 4096)
    return -1;
  token.resize(static_cast<std::size_t>(length));
  if (read(out[0], token.data(), token.size()) != static_cast<ssize_t>(token.size())) return -1;
  close(out[0]);
  return child;
}

template <typename T>
T runToEnd(QCoro::Task<T> task) {
  std::optional<T> result;
  auto wait = [&]() -> QCoro::Task<void> { result = co_await std::move(task); };
  auto running = wait();
  ovk::bench::runUntil([&] { return result.has_value(); });
  return std::move(*result);
}

void waitFor(QCoro::Task<void> task) {
  bool done = false;
  auto wait = [&]() -> QCoro::Task<void> {
    co_await std::move(task);
    done = true;
  };
  auto running = wait();
  ovk::bench::runUntil([&] { return done; });
}

bool signIn() {
  ovk::Token t;
  t.accessToken = QString::fromStdString(token);
  t.expiryDate = ovk::json::fromQDateTime(QDateTime::currentDateTime().addDays(1));
  if (!runToEnd(ovk::AppStorageService().storeToken(t))) return false;
  const ovk::ResultError<ovk::User> user = runToEnd(ovk::AuthService().refreshAuthUser());
  return user.succeeded() && runToEnd(ovk::AppStorageService().storeAuthUser(user.value()));
}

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

// state.range(0): 1 for the students' page, 0 for the teachers'.
void BM_PeopleListOfAHundredThousand(benchmark::State& state) {
  const bool students = state.range(0) == 1;
  ovk::admin::PeopleList list(
      students ? ovk::admin::PeopleSide::forStudents() : ovk::admin::PeopleSide::forTeachers(),
      ovk::admin::AdminContext{});
  list.resize(1280, 800);
  list.show();  // its first load starts now; the rounds start once it is in
  QElapsedTimer settle;
  settle.start();
  while (list.table()->rowCount() != kPeople && settle.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  if (list.table()->rowCount() != kPeople) {
    state.SkipWithError("the first page did not come");
    return;
  }

  std::vector<double> lateness;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(kTickMs);
  QElapsedTimer clock;
  qint64 last = -1;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0) lateness.push_back(std::max(0.0, (now - last) / 1e6 - kTickMs));
    last = now;
  });
  double shownMs = 0;
  double addedMb = 0;
  for (auto _ : state) {
    malloc_trim(0);
    resetPeak();
    const double before = statusKb("VmRSS:");
    clock.start();
    last = -1;
    tick.start();
    QElapsedTimer wall;
    wall.start();
    waitFor(list.getData(1));
    // Drawn: the rows on screen painted once.
    list.table()->viewport()->repaint();
    shownMs = std::max(shownMs, wall.nsecsElapsed() / 1e6);
    // A few ticks after, so a late one at the end is seen too.
    ovk::bench::spinFor(100);
    tick.stop();
    addedMb = std::max(addedMb, (statusKb("VmHWM:") - before) / 1024.0);
    if (list.table()->rowCount() != kPeople) state.SkipWithError("the page did not show every person");
  }
  std::sort(lateness.begin(), lateness.end());
  state.counters["shown_ms_max"] = shownMs;
  state.counters["peak_added_MB"] = addedMb;
  state.counters["ui_late_ms_max"] = lateness.empty() ? 0 : lateness.back();
  state.counters["ui_late_ms_p99"] =
      lateness.empty() ? 0 : lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
  state.counters["widgets"] = static_cast<double>(QApplication::allWidgets().size());
}

}  // namespace

BENCHMARK(BM_PeopleListOfAHundredThousand)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  const pid_t server = startServerChild();  // before any thread
  if (server < 0 || serverPort <= 0) {
    std::fprintf(stderr, "the devserver did not start\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rc = 0;
  {
    QApplication app(argc, argv);
    ovk::ApiConstants::setBaseUrlForTests(QStringLiteral("http://127.0.0.1:") + QString::number(serverPort));
    ovk::AppEnv::install(
        std::make_shared<ovk::SecureStorageGate>(std::make_shared<ovk::MemorySecretBackend>()));
    if (!signIn()) {
      std::fprintf(stderr, "the administrator could not sign in\n");
      rc = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    ovk::AppEnv::clear();
  }
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  return rc;
}
