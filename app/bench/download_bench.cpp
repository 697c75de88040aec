// Download throughput on loopback: our download client beside curl on the
// same 200 MiB file from the devserver, and a topic download job of eight
// 32 MiB files beside one curl run on the same addresses, in the same run.
// Besides the time it reports the CPU seconds per GiB of the whole
// downloading process (the devserver runs in a child process of its own, so
// it is not counted), how late a 16 ms timer of the UI thread fires while our
// download runs, and the peak resident size, to see that the file is never
// held in memory. The ratios to curl are printed at the end. Then the older
// flow's background queue with its three slots on the same eight files
// beside "curl --parallel --parallel-max 3". Last, how long the media
// resolver takes to find one file among 10,000 cached ones.
#include "constants/api_constants.h"
#include "dev_server.h"
#include "platform/downloads/download_client.h"
#include "platform/downloads/download_queue.h"
#include "platform/files/disk_space.h"
#include "platform/scope/app_env.h"
#include "platform/secure_storage/memory_secret_backend.h"
#include "platform/secure_storage/secure_storage_gate.h"
#include "services/offline_media/media_resolver.h"
#include "services/offline_media/offline_cache.h"
#include "services/offline_media/topic_download_job.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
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
constexpr qint64 kTopicFileBytes = 32LL * 1024 * 1024;
constexpr int kTopicFiles = 8;
constexpr int kCachedFiles = 10000;
const char* const kTopicId = "bench-topic";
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

QString topicFileUrl(int i) {
  return QStringLiteral("http://127.0.0.1:") + QString::number(serverPort) +
         QStringLiteral("/files/generated/") + QString::number(kTopicFileBytes) + QStringLiteral("?copy=") +
         QString::number(i);
}

// Totals of every iteration of one side, for the ratios.
struct Side {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  qint64 bytes = 0;
};
Side curlSide, oursSide, curlTopicSide, topicSide, curlParallelSide, queueSide;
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

// Whole topic jobs, each into a profile of its own (a job is kept per
// profile and topic for the life of the process).
void BM_TopicDownloadJob(benchmark::State& state) {
  QTemporaryDir support;
  auto cache = std::make_shared<ovk::OfflineCache>(support.path());
  ovk::AppEnv::install(cache);
  ovk::catalogue::Topic topic;
  topic.id = QString::fromLatin1(kTopicId);
  int run = 0;
  for (auto _ : state) {
    const QString profile = QStringLiteral("bench-") + QString::number(run++);
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    auto job = ovk::TopicDownloadJob::getOrCreate(profile, topic);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (job->done || job->error || job->diskLow) loop.quit();
    });
    poll.start(5);
    loop.exec();
    topicSide.wallSeconds += wall.nsecsElapsed() / 1e9;
    topicSide.cpuSeconds += cpuSeconds(RUSAGE_SELF) - cpuBefore;
    topicSide.bytes += kTopicFiles * kTopicFileBytes;
    if (!job->done || job->doneBytes != kTopicFiles * kTopicFileBytes)
      state.SkipWithError("topic job failed");
    QDir(*cache->profileDir(profile)).removeRecursively();
  }
  state.SetBytesProcessed(state.iterations() * kTopicFiles * kTopicFileBytes);
  state.counters["cpu_s_per_GiB"] = topicSide.cpuSeconds / (topicSide.bytes / kGiB);
}

// One curl run fetching the same eight addresses one after another.
void BM_CurlTopic(benchmark::State& state) {
  QTemporaryDir dir;
  QStringList args{QStringLiteral("-s")};
  for (int i = 0; i < kTopicFiles; ++i)
    args << QStringLiteral("-o") << QDir(dir.path()).filePath(QString::number(i)) << topicFileUrl(i);
  for (auto _ : state) {
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    const int rc = QProcess::execute(QStringLiteral("curl"), args);
    curlTopicSide.wallSeconds += wall.nsecsElapsed() / 1e9;
    curlTopicSide.cpuSeconds += cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    curlTopicSide.bytes += kTopicFiles * kTopicFileBytes;
    if (rc != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kTopicFiles * kTopicFileBytes);
  state.counters["cpu_s_per_GiB"] = curlTopicSide.cpuSeconds / (curlTopicSide.bytes / kGiB);
}

// The subject queue's transfers: eight files through the background queue's
// three slots, first in first out, into a fresh folder each time.
void BM_BackgroundQueueThreeSlots(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    ovk::downloads::BackgroundDownloadQueue queue;
    queue.initialize(ovk::downloads::BackgroundDownloadQueue::kDefaultSlots);
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    std::vector<std::shared_ptr<ovk::downloads::DownloadRequest>> requests;
    for (int i = 0; i < kTopicFiles; ++i)
      requests.push_back(queue.enqueue(QUrl(topicFileUrl(i)), QDir(dir.path()).filePath(QString::number(i)),
                                       kTopicFileBytes));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (std::none_of(requests.begin(), requests.end(), [](const auto& r) { return r->isActive(); }))
        loop.quit();
    });
    poll.start(2);
    loop.exec();
    queueSide.wallSeconds += wall.nsecsElapsed() / 1e9;
    queueSide.cpuSeconds += cpuSeconds(RUSAGE_SELF) - cpuBefore;
    queueSide.bytes += kTopicFiles * kTopicFileBytes;
    for (const auto& r : requests)
      if (r->state() != ovk::downloads::DownloadState::Finished) state.SkipWithError("queue download failed");
  }
  state.SetBytesProcessed(state.iterations() * kTopicFiles * kTopicFileBytes);
  state.counters["cpu_s_per_GiB"] = queueSide.cpuSeconds / (queueSide.bytes / kGiB);
}

// curl on the same eight addresses, three at a time.
void BM_CurlParallelThree(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    QStringList args{QStringLiteral("-s"), QStringLiteral("--no-progress-meter"),
                     QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QStringLiteral("3")};
    for (int i = 0; i < kTopicFiles; ++i)
      args << QStringLiteral("-o") << QDir(dir.path()).filePath(QString::number(i)) << topicFileUrl(i);
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    const int rc = QProcess::execute(QStringLiteral("curl"), args);
    curlParallelSide.wallSeconds += wall.nsecsElapsed() / 1e9;
    curlParallelSide.cpuSeconds += cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    curlParallelSide.bytes += kTopicFiles * kTopicFileBytes;
    if (rc != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kTopicFiles * kTopicFileBytes);
  state.counters["cpu_s_per_GiB"] = curlParallelSide.cpuSeconds / (curlParallelSide.bytes / kGiB);
}

void printQueueRatios() {
  if (curlParallelSide.bytes == 0 || queueSide.bytes == 0) return;
  const auto perSecond = [](const Side& s) { return s.bytes / s.wallSeconds; };
  const auto cpuPerGiB = [](const Side& s) { return s.cpuSeconds / (s.bytes / kGiB); };
  std::printf("3-slot queue throughput / curl:    %.2fx (%.0f / %.0f MiB/s)\n",
              perSecond(queueSide) / perSecond(curlParallelSide), perSecond(queueSide) / (1024 * 1024),
              perSecond(curlParallelSide) / (1024 * 1024));
  std::printf("3-slot queue CPU s per GiB / curl: %.2fx (%.2f / %.2f)\n",
              cpuPerGiB(queueSide) / cpuPerGiB(curlParallelSide), cpuPerGiB(queueSide),
              cpuPerGiB(curlParallelSide));
}

// One medium found among 10,000 downloaded ones of a profile.
void BM_ResolveAmongCachedFiles(benchmark::State& state) {
  QTemporaryDir support;
  auto cache = std::make_shared<ovk::OfflineCache>(support.path());
  const QString profile = QStringLiteral("p");
  for (int i = 0; i < kCachedFiles; ++i) {
    const QString id = QStringLiteral("medium-") + QString::number(i);
    QFile file(*cache->mediaFile(profile, id, QStringLiteral("video/mp4"), id + QStringLiteral(".mp4")));
    if (!file.open(QIODevice::WriteOnly) || file.write("x", 1) != 1) {
      state.SkipWithError("could not fill the cache");
      return;
    }
  }
  const ovk::MediaResolver resolver(cache);
  int i = 0;
  for (auto _ : state) {
    const QString id = QStringLiteral("medium-") + QString::number((i++ * 7919) % kCachedFiles);
    const auto source = resolver.resolve(id, profile, std::nullopt);
    if (!source.isLocal()) state.SkipWithError("a cached medium was not found");
    benchmark::DoNotOptimize(source);
  }
}

void printTopicRatios() {
  if (curlTopicSide.bytes == 0 || topicSide.bytes == 0) return;
  const auto perSecond = [](const Side& s) { return s.bytes / s.wallSeconds; };
  const auto cpuPerGiB = [](const Side& s) { return s.cpuSeconds / (s.bytes / kGiB); };
  std::printf("topic job throughput / curl:    %.2fx (%.0f / %.0f MiB/s)\n",
              perSecond(topicSide) / perSecond(curlTopicSide), perSecond(topicSide) / (1024 * 1024),
              perSecond(curlTopicSide) / (1024 * 1024));
  std::printf("topic job CPU s per GiB / curl: %.2fx (%.2f / %.2f)\n",
              cpuPerGiB(topicSide) / cpuPerGiB(curlTopicSide), cpuPerGiB(topicSide),
              cpuPerGiB(curlTopicSide));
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
    // The topic's lessons, one 32 MiB medium each, as the curriculum answers them.
    nlohmann::json lessons = nlohmann::json::array();
    for (int i = 0; i < kTopicFiles; ++i) {
      const std::string id = "bench-medium-" + std::to_string(i);
      lessons.push_back(
          {{"id", std::to_string(i + 1)},
           {"name", "Lesson"},
           {"media",
            {{{"id", id},
              {"media_type", "VIDEO"},
              {"content_type", "video/mp4"},
              {"original_filename", id + ".mp4"},
              {"file_size", kTopicFileBytes},
              {"signed_url", std::string("/files/generated/") + std::to_string(kTopicFileBytes) +
                                 "?copy=" + std::to_string(i)}}}}});
    }
    const int port = server.start();
    for (auto& lesson : lessons)
      lesson["media"][0]["signed_url"] =
          server.baseUrl() + lesson["media"][0]["signed_url"].get<std::string>();
    server.script("GET", std::string("/api/curriculum/topics/") + kTopicId + "/lessons",
                  ovk::dev::Reply::json(200, nlohmann::json{{"lessons", lessons}}.dump()));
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
BENCHMARK(BM_CurlTopic)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TopicDownloadJob)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlTopic)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlParallelThree)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackgroundQueueThreeSlots)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlParallelThree)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResolveAmongCachedFiles)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  const pid_t server = startServer();  // before any thread
  if (server < 0 || serverPort <= 0) {
    std::fprintf(stderr, "the devserver did not start\n");
    return 1;
  }
  {
    QCoreApplication app(argc, argv);
    ovk::ApiConstants::setBaseUrlForTests(QStringLiteral("http://127.0.0.1:") + QString::number(serverPort));
    ovk::AppEnv::install(
        std::make_shared<ovk::SecureStorageGate>(std::make_shared<ovk::MemorySecretBackend>()));
    // The server makes each file on its first request: not part of any figure.
    for (const QString& url : {fileUrl(), topicFileUrl(0)})
      QProcess::execute(QStringLiteral("curl"),
                        {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    printTopicRatios();
    printQueueRatios();
    ovk::AppEnv::clear();
  }
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  return 0;
}
