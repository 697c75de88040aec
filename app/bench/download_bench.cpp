// Download throughput on loopback: our download client beside curl on the
// same 200 MB file from the devserver, in the same run. The peak resident
// size is reported, to see that the file is never held in memory.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "dev_server.h"
#include "platform/downloads/download_client.h"

namespace {

constexpr qint64 kBytes = 200LL * 1024 * 1024;

ovk::dev::DevServer& server() {
  static ovk::dev::DevServer s;
  static const int port = s.start();
  (void)port;
  return s;
}

QString fileUrl() { return QString::fromStdString(server().baseUrl()) + QStringLiteral("/files/generated/") + QString::number(kBytes); }

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DownloadClient(benchmark::State& state) {
  QTemporaryDir dir;
  const QString target = QDir(dir.path()).filePath(QStringLiteral("file.bin"));
  for (auto _ : state) {
    bool done = false;
    ovk::downloads::TransferOutcome outcome;
    auto job = [&]() -> QCoro::Task<void> {
      outcome = co_await ovk::downloads::DownloadClient().download(QUrl(fileUrl()), target);
      done = true;
    };
    auto run = job();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!outcome.completed() || QFile(target).size() != kBytes) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_Curl(benchmark::State& state) {
  QTemporaryDir dir;
  const QString target = QDir(dir.path()).filePath(QStringLiteral("file.bin"));
  for (auto _ : state) {
    const int rc = QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), target, fileUrl()});
    if (rc != 0 || QFile(target).size() != kBytes) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}


}  // namespace

BENCHMARK(BM_Curl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownloadClient)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  server();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
