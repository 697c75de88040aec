// Creating many people: the CSV import dialog and the "add several" table
// page beside two references that send the same creates one after another:
// a plain client on one kept-alive connection, and a bare Qt network manager
// sending them as the app's client does (same headers, the body unbuffered,
// each reply awaited in the event loop), at 100, 1,000 and 10,000 rows. The
// second shows how much of the gap is Qt's network stack and how much ours. Besides the
// time it reports how late a 16 ms timer of the UI thread fires during each
// run, and the time per row, to see that it stays flat. Last, the preview of
// a 50 MB file: how late the timer fires while it is read, and how much
// memory it holds beside the file's size. The devserver runs in a child
// process of its own. The targets' figures are printed at the end.
#include "bench_support.h"
#include "core/models/user.h"
#include "core/platform/files/desktop_files.h"
#include "core/platform/scope/app_env.h"
#include "core/providers/auth_provider.h"
#include "core/providers/school_provider.h"
#include "core/services/auth_service.h"
#include "ui/admin/people/add_people_table.h"
#include "ui/admin/people/csv_import_dialog.h"
#include "ui/shared/components/inputs/table_text_field.h"

#include <QApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kTickMs = 16;
constexpr qint64 kPreviewBytes = 50LL * 1000 * 1000;
// The goals: at the most rows (10,000), the time per row at most this over
// the plain client's, and over the app's own at the fewest (100; flat: about
// 1); the UI thread never later than this; the preview holding at most this
// over the file's size.
constexpr double kMostOverPlain = 1.20;
constexpr double kMostGrowth = 1.20;
constexpr double kMostLateMs = 50;
constexpr double kMostHeld = 3.0;

const ovk::bench::DevServerChild* server = nullptr;
int batch = 0;  // makes every run's admission numbers new
std::optional<ovk::User> admin;

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The wall time and the CPU of the UI thread and of the whole process (Qt's
// network thread with it; the devserver is another process) over one run.
// The CPU barely depends on the machine's load, the wall time does.
class RunClock {
 public:
  RunClock() { _wall.start(); }
  double wall() const { return _wall.nsecsElapsed() / 1e9; }
  double uiCpu() const { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - _ui; }
  double processCpu() const { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - _process; }

 private:
  QElapsedTimer _wall;
  double _ui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  double _process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
};

// Seconds per row and the worst lateness, per way and row count.
struct Figures {
  double seconds = 0;
  double uiCpu = 0;
  double processCpu = 0;
  int rows = 0;
  double worstLateMs = 0;
  double perRowUs() const { return perRow(seconds); }
  double perRow(double total) const { return rows ? total / rows * 1e6 : 0; }
};
std::map<std::string, std::map<int, Figures>> figures;

void record(const char* way, int rows, const RunClock& run, double lateMs) {
  Figures& f = figures[way][rows];
  f.seconds += run.wall();
  f.uiCpu += run.uiCpu();
  f.processCpu += run.processCpu();
  f.rows += rows;
  f.worstLateMs = std::max(f.worstLateMs, lateMs);
}

std::string admission(int run, int i) {
  return ovk::bench::numbered(ovk::bench::numbered("B", run) + '-', i);
}

std::string studentBody(int run, int i) {
  const std::string number = admission(run, i);
  return R"({"first_name":"Bench","last_name":"Student","school_id":"1","admission_number":")" + number +
         R"(","student_number":")" + number + R"(","password":"bench2026pw"})";
}

using ovk::bench::runUntil;

class PickedFile : public ovk::DesktopFiles {
 public:
  QString path;
  std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> openFileName(const QString&, const QString&) override { return path; }
  bool openWithAssociatedApp(const QString&) override { return false; }
};
std::shared_ptr<PickedFile> picked = std::make_shared<PickedFile>();

void BM_PlainClient(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int run = ++batch;
    httplib::Client client("127.0.0.1", server->port());
    client.set_keep_alive(true);
    // The header and the body leave at once, as the app's client sends them.
    client.set_tcp_nodelay(true);
    // The headers the app's requests carry, Qt's own included.
    const httplib::Headers headers{
        {"Accept", "application/json"},       {"Authorization", "Bearer " + server->adminToken()},
        {"Accept-Encoding", "gzip, deflate"}, {"Accept-Language", "en-US,*"},
        {"User-Agent", "Mozilla/5.0"},        {"Connection", "Keep-Alive"}};
    const RunClock clock;
    for (int i = 0; i < rows; ++i) {
      const auto reply =
          client.Post("/api/students/quick-create", headers, studentBody(run, i), "application/json");
      if (!reply || reply->status != 201) {
        state.SkipWithError("a plain create failed");
        return;
      }
    }
    record("plain", rows, clock, 0);
  }
  state.counters["us_per_row"] = figures["plain"][rows].perRowUs();
}

// A create's body as the app's client hands it to Qt: read once, never
// copied into Qt's upload buffer.
class UnbufferedBody final : public QIODevice {
 public:
  explicit UnbufferedBody(QByteArray bytes) : _bytes(std::move(bytes)) { open(ReadOnly | Unbuffered); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return _bytes.size() - _read; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = std::min(maxSize, _bytes.size() - _read);
    std::memcpy(data, _bytes.constData() + _read, static_cast<std::size_t>(n));
    _read += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray _bytes;
  qint64 _read = 0;
};

// The creates through a bare network manager of its own, no app code.
QCoro::Task<bool> qtCreates(QNetworkAccessManager& manager, int run, int rows) {
  const QUrl url(server->baseUrl() + QStringLiteral("/api/students/quick-create"));
  const QByteArray bearer = "Bearer " + QByteArray::fromStdString(server->adminToken());
  for (int i = 0; i < rows; ++i) {
    const QByteArray body = QByteArray::fromStdString(studentBody(run, i));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(0);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", bearer);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto* device = new UnbufferedBody(body);
    QNetworkReply* reply = manager.sendCustomRequest(request, "POST", device);
    device->setParent(reply);
    co_await qCoro(reply).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    (void)reply->readAll();
    reply->deleteLater();
    if (status != 201) co_return false;
  }
  co_return true;
}

void BM_QtClient(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int run = ++batch;
    QNetworkAccessManager manager;
    const RunClock clock;
    const bool ok = ovk::bench::runToEnd(qtCreates(manager, run, rows));
    record("qt client", rows, clock, 0);
    if (!ok) state.SkipWithError("a Qt client create failed");
  }
  state.counters["us_per_row"] = figures["qt client"][rows].perRowUs();
}

void BM_CsvImport(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  for (auto _ : state) {
    state.PauseTiming();
    const int run = ++batch;
    picked->path = QDir(dir.path()).filePath(QStringLiteral("people.csv"));
    {
      std::ofstream out(picked->path.toStdString());
      out << "First Name,Last Name,Adm. No.,password\n";
      for (int i = 0; i < rows; ++i) out << "Bench,Student," << admission(run, i) << ",bench2026pw\n";
    }
    ovk::admin::AddStudentsFromCSVFile panel;
    panel.resize(760, 600);
    panel.show();
    panel.pickFile();
    runUntil([&] { return !panel.busy(); });
    state.ResumeTiming();
    const RunClock clock;
    double late = 0;
    {
      const ovk::bench::UiLateness probe(kTickMs);
      panel.startImport();
      runUntil([&] { return !panel.busy(); });
      late = probe.worstMs();
    }
    record("csv import", rows, clock, late);
    if (panel.import().created() != rows) state.SkipWithError("the import did not create every row");
  }
  state.counters["us_per_row"] = figures["csv import"][rows].perRowUs();
  state.counters["ui_late_max_ms"] = figures["csv import"][rows].worstLateMs;
}

void BM_AddSeveral(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto* auth = new ovk::AuthProvider(ovk::AuthService(), nullptr);
  auth->setUser(*admin);
  for (auto _ : state) {
    state.PauseTiming();
    const int run = ++batch;
    ovk::admin::AddMultipleStudents page(ovk::admin::AdminContext{auth, nullptr, nullptr, {}});
    for (int i = page.rowCount(); i < rows; ++i) page.addRow();
    for (int i = 0; i < rows; ++i) {
      page.cell(i, QStringLiteral("first_name"))->lineEdit()->setText(QStringLiteral("Bench"));
      page.cell(i, QStringLiteral("last_name"))->lineEdit()->setText(QStringLiteral("Student"));
      page.cell(i, QStringLiteral("student_number"))
          ->lineEdit()
          ->setText(QString::fromStdString(admission(run, i)));
      page.cell(i, QStringLiteral("password"))->lineEdit()->setText(QStringLiteral("bench2026pw"));
    }
    page.resize(1280, 800);
    page.show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    const RunClock clock;
    double late = 0;
    {
      const ovk::bench::UiLateness probe(kTickMs);
      page.submit();
      runUntil([&] { return !page.loading(); });
      late = probe.worstMs();
    }
    record("add several", rows, clock, late);
    if (page.rowCount() != rows) state.SkipWithError("the page changed its rows");
  }
  delete auth;
  state.counters["us_per_row"] = figures["add several"][rows].perRowUs();
  state.counters["ui_late_max_ms"] = figures["add several"][rows].worstLateMs;
}

bool previewRan = false;
double previewLateMs = 0;
double previewHeldRatio = 0;

// The preview of a 50 MB file: read off the UI thread, the first rows shown.
void BM_Preview50MB(benchmark::State& state) {
  QTemporaryDir dir;
  picked->path = QDir(dir.path()).filePath(QStringLiteral("large.csv"));
  qint64 size = 0;
  {
    std::ofstream out(picked->path.toStdString());
    out << "First Name,Last Name,Adm. No.,password\n";
    for (int i = 0; size < kPreviewBytes; ++i) {
      const std::string line = "Zawadi,Mwangi-Otieno,ADM-" + std::to_string(i) + ",zawadi2026pw\n";
      out << line;
      size += static_cast<qint64>(line.size());
    }
  }
  for (auto _ : state) {
    const ovk::bench::PeakRise rise;
    ovk::admin::AddStudentsFromCSVFile panel;
    panel.resize(760, 600);
    panel.show();
    {
      const ovk::bench::UiLateness probe(kTickMs);
      panel.pickFile();
      runUntil([&] { return !panel.busy(); });
      previewLateMs = std::max(previewLateMs, probe.worstMs());
    }
    previewHeldRatio = std::max(previewHeldRatio, rise.kb() * 1024.0 / static_cast<double>(size));
    previewRan = true;
    if (!panel.file() || panel.import().size() < 1000000)
      state.SkipWithError("the preview did not read the file");
  }
  state.counters["ui_late_max_ms"] = previewLateMs;
  state.counters["held_x_file"] = previewHeldRatio;
}

void printTargets() {
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  std::printf("\n%-12s %7s %11s %8s %11s %14s %12s %10s %10s %9s %9s\n", "way", "rows", "us per row",
              "x plain", "x Qt client", "x per row@100", "UI late max", "UI cpu/row", "cpu/row",
              "cpu x plain", "cpu x Qt");
  for (const char* way : {"plain", "qt client", "csv import", "add several"}) {
    const auto& byRows = figures[way];
    const double first = byRows.empty() ? 0 : byRows.begin()->second.perRowUs();
    for (const auto& [rows, f] : byRows) {
      const Figures& plain = figures["plain"][rows];
      const Figures& qt = figures["qt client"][rows];
      const double cpu = f.perRow(f.processCpu);
      std::printf("%-12s %7d %11.1f %7.2fx %10.2fx %13.2fx %9.1f ms %7.1f us %7.1f us %8.2fx %8.2fx\n", way,
                  rows, f.perRowUs(), ratio(f.perRowUs(), plain.perRowUs()),
                  ratio(f.perRowUs(), qt.perRowUs()), ratio(f.perRowUs(), first), f.worstLateMs,
                  f.perRow(f.uiCpu), cpu, ratio(cpu, plain.perRow(plain.processCpu)),
                  ratio(cpu, qt.perRow(qt.processCpu)));
    }
  }
  const auto verdict = [](bool met) { return met ? "met" : "missed"; };
  std::printf("\ngoals, per way of the app, at its most rows\n");
  for (const char* way : {"csv import", "add several"}) {
    const auto& byRows = figures[way];
    if (byRows.empty()) continue;
    const Figures& at = byRows.rbegin()->second;
    const Figures& plain = figures["plain"][byRows.rbegin()->first];
    if (plain.rows == 0) {
      std::printf("%-12s no goal judged: the plain client did not run at %d rows\n", way,
                  byRows.rbegin()->first);
      continue;
    }
    const double overPlain = ratio(at.perRowUs(), plain.perRowUs());
    const double overFirst = ratio(at.perRowUs(), byRows.begin()->second.perRowUs());
    double late = 0;
    for (const auto& [rows, f] : byRows) late = std::max(late, f.worstLateMs);
    std::printf(
        "%-12s %d rows: x plain %.2fx (at most %.2fx): %s; x per row@100 %.2fx (at most %.2fx): %s; "
        "UI late max %.1f ms at any row count (at most %.0f ms): %s\n",
        way, byRows.rbegin()->first, overPlain, kMostOverPlain, verdict(overPlain <= kMostOverPlain),
        overFirst, kMostGrowth, verdict(overFirst <= kMostGrowth), late, kMostLateMs,
        verdict(late <= kMostLateMs));
  }
  if (!previewRan) return;
  std::printf(
      "preview of a 50 MB file: UI late max %.1f ms (at most %.0f ms): %s; held %.2fx the file (at most "
      "%.1fx): %s\n",
      previewLateMs, kMostLateMs, verdict(previewLateMs <= kMostLateMs), previewHeldRatio, kMostHeld,
      verdict(previewHeldRatio <= kMostHeld));
}

// Each way once at 100, 1,000 and 10,000 rows.
void atRowCounts(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_Preview50MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainClient)->Apply(atRowCounts);
BENCHMARK(BM_QtClient)->Apply(atRowCounts);
BENCHMARK(BM_CsvImport)->Apply(atRowCounts);
BENCHMARK(BM_AddSeveral)->Apply(atRowCounts);
BENCHMARK(BM_PlainClient)->Apply(atRowCounts);
BENCHMARK(BM_QtClient)->Apply(atRowCounts);

int main(int argc, char** argv) {
  // The devserver's CPU is not the client's; started before any thread.
  const ovk::bench::DevServerChild child;
  if (!child.started()) return 1;
  server = &child;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rc = 0;
  {
    QApplication app(argc, argv);
    child.installAppEnv();
    ovk::AppEnv::install<ovk::DesktopFiles>(picked);
    admin = ovk::bench::signInWithToken(child.adminToken());
    if (!admin) {
      std::fprintf(stderr, "could not sign the administrator in\n");
      rc = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      printTargets();
    }
    ovk::AppEnv::clear();
  }
  return rc;
}
