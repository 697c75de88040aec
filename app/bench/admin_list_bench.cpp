// The admin students' and teachers' pages on a reply of 100,000 people, sent
// by a devserver in a child process (its copies of the body are not counted).
// Per page: the time from asking for the page to its rows drawn (the transfer
// on loopback included), how far the resident peak rises over the size
// before, and how late a 16 ms timer of the UI thread fires meanwhile.
#include "bench_support.h"
#include "core/platform/scope/app_env.h"
#include "dev_server.h"
#include "people_body.h"
#include "ui/admin/people/people_list.h"
#include "ui/admin/people/people_table.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPeople = 100000;
constexpr int kTickMs = 16;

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
  double shownMs = 0;
  double addedMb = 0;
  for (auto _ : state) {
    const ovk::bench::PeakRise rise;
    ovk::bench::UiLateness probe(kTickMs);
    QElapsedTimer wall;
    wall.start();
    ovk::bench::runToEnd(list.getData(1));
    // Drawn: the rows on screen painted once.
    list.table()->viewport()->repaint();
    shownMs = std::max(shownMs, wall.nsecsElapsed() / 1e6);
    // A few ticks after, so a late one at the end is seen too.
    ovk::bench::spinFor(100);
    probe.stop();
    lateness.insert(lateness.end(), probe.samples().begin(), probe.samples().end());
    addedMb = std::max(addedMb, rise.mb());
    if (list.table()->rowCount() != kPeople) state.SkipWithError("the page did not show every person");
  }
  state.counters["shown_ms_max"] = shownMs;
  state.counters["peak_added_MB"] = addedMb;
  state.counters["ui_late_ms_max"] = ovk::bench::percentile(lateness, 100);
  state.counters["ui_late_ms_p99"] = ovk::bench::percentile(lateness, 99);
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
  // Before any thread exists.
  const ovk::bench::DevServerChild server([](ovk::dev::DevServer& dev) {
    dev.script("GET", "/api/students/quick-list/:id/",
               ovk::dev::Reply::json(200, ovk::bench::peopleBody(kPeople, true)));
    dev.script("GET", "/api/school/teachers/:id/",
               ovk::dev::Reply::json(200, ovk::bench::peopleBody(kPeople, false)));
  });
  if (!server.started()) return 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rc = 0;
  {
    QApplication app(argc, argv);
    server.installAppEnv();
    if (!ovk::bench::signInWithToken(server.adminToken())) {
      std::fprintf(stderr, "the administrator could not sign in\n");
      rc = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    ovk::AppEnv::clear();
  }
  return rc;
}
