// Download throughput on loopback: our download client beside curl on the
// same 200 MiB file from the devserver, in the same run. Besides the time it
// reports the CPU seconds per GiB of the whole downloading process (the
// devserver runs in a child process of its own, so it is not counted), how
// late a 16 ms timer of the UI thread fires while our download runs, and the
// peak resident size, to see that the file is never held in memory. The
// ratios to curl are printed at the end.
#include "dev_server.h"
#include "platform/downloads/download_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kBytes = 200LL * 1024 * 1024;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr int kTickMs = 16;

int serverPort = 0;

QString fileUrl() {
  return QStringLiteral("http://127.0.0.1:") + QString::number(serverPort) +
         QStringLiteral("/files/generated/") + QString::number(kBytes);
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Totals of every iteration of one side, for the ratios.
struct Side {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  qint64 bytes = 0;
};
Side curlSide, oursSide;
std::vector<double> lateness;  // milliseconds, one per UI timer tick

void BM_DownloadClient(benchmark::State& state) {
  QTemporaryDir dir;
  const QString target = QDir(dir.path()).filePath(QStringLiteral("file.bin"));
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
  for (auto _ : state) {
    // Waits as the application does, in the event loop.
    QEventLoop loop;
    ovk::downloads::TransferOutcome outcome;
    auto job = [&]() -> QCoro::Task<void> {
      outcome = co_await ovk::downloads::DownloadClient().download(QUrl(fileUrl()), target);
      loop.quit();
    };
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    clock.start();
    last = -1;
    tick.start();
    auto run = job();
    loop.exec();
    tick.stop();
    oursSide.wallSeconds += wall.nsecsElapsed() / 1e9;
    oursSide.cpuSeconds += cpuSeconds(RUSAGE_SELF) - cpuBefore;
    oursSide.bytes += kBytes;
    if (!outcome.completed() || QFile(target).size() != kBytes) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  state.counters["cpu_s_per_GiB"] = oursSide.cpuSeconds / (oursSide.bytes / kGiB);
  state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_Curl(benchmark::State& state) {
  QTemporaryDir dir;
  const QString target = QDir(dir.path()).filePath(QStringLiteral("file.bin"));
  double cpu = 0;
  for (auto _ : state) {
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    const int rc = QProcess::execute(QStringLiteral("curl"),
                                     {QStringLiteral("-s"), QStringLiteral("-o"), target, fileUrl()});
    curlSide.wallSeconds += wall.nsecsElapsed() / 1e9;
    cpu += cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    curlSide.bytes += kBytes;
    if (rc != 0 || QFile(target).size() != kBytes) state.SkipWithError("curl failed");
  }
  curlSide.cpuSeconds += cpu;
  state.SetBytesProcessed(state.iterations() * kBytes);
  state.counters["cpu_s_per_GiB"] = cpu / (state.iterations() * kBytes / kGiB);
}

void printRatios() {
  if (curlSide.bytes == 0 || oursSide.bytes == 0) return;
  const auto perSecond = [](const Side& s) { return s.bytes / s.wallSeconds; };
  const auto cpuPerGiB = [](const Side& s) { return s.cpuSeconds / (s.bytes / kGiB); };
  std::sort(lateness.begin(), lateness.end());
  const double p99 =
      lateness.empty() ? 0 : lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
  const double worst = lateness.empty() ? 0 : lateness.back();
  std::printf("\nthroughput, ours / curl:        %.2fx (%.0f / %.0f MiB/s)\n",
              perSecond(oursSide) / perSecond(curlSide), perSecond(oursSide) / (1024 * 1024),
              perSecond(curlSide) / (1024 * 1024));
  std::printf("CPU s per GiB, ours / curl:     %.2fx (%.2f / %.2f)\n",
              cpuPerGiB(oursSide) / cpuPerGiB(curlSide), cpuPerGiB(oursSide), cpuPerGiB(curlSide));
  std::printf("UI timer (%d ms) lateness:      max %.1f ms, p99 %.1f ms over %zu ticks\n", kTickMs, worst,
              p99, lateness.size());
}

// The devserver in a child process, so that its CPU is not the client's.
pid_t startServer() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    ovk::dev::DevServer server;
    const int port = server.start();
    (void)!write(pipeFds[1], &port, sizeof port);
    close(pipeFds[1]);
    for (;;) pause();
  }
  close(pipeFds[1]);
  if (read(pipeFds[0], &serverPort, sizeof serverPort) != sizeof serverPort) serverPort = -1;
  close(pipeFds[0]);
  return child;
}

}  // namespace

BENCHMARK(BM_Curl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownloadClient)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const pid_t server = startServer();  // before any thread
  if (server < 0 || serverPort <= 0) {
    std::fprintf(stderr, "the devserver did not start\n");
    return 1;
  }
  {
    QCoreApplication app(argc, argv);
    // The server makes the file on its first request: not part of any figure.
    QProcess::execute(QStringLiteral("curl"),
                      {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), fileUrl()});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
  }
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  return 0;
}
