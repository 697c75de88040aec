// Download throughput on loopback, ours beside curl in the same run: our
// download client and curl on the same 200 MiB file from the devserver, a
// topic download job of eight 32 MiB files beside one curl run on the same
// addresses, and the legacy flow's background queue with its three slots on
// the same eight files beside "curl --parallel --parallel-max 3". Each
// iteration is one pair, the two sides in alternating order; the ratios of
// every pair (throughput, and CPU seconds per GiB of the whole downloading
// process: this one with all its threads, or the curl child; the devserver
// runs in a child process of its own and is not counted) are printed at the
// end as min / median / max. It also reports how late a 16 ms timer of the UI
// thread fires while our download runs, and the peak resident size, to see
// that a file is never held in memory. Last, how long the media resolver
// takes to find one file among 10,000 cached ones.
#include "bench_support.h"
#include "core/platform/downloads/download_client.h"
#include "core/platform/downloads/download_queue.h"
#include "core/platform/files/disk_space.h"
#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/media_resolver.h"
#include "core/services/offline_media/offline_cache.h"
#include "core/services/offline_media/topic_download_job.h"
#include "dev_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr qint64 kBytes = 200LL * 1024 * 1024;
constexpr qint64 kTopicFileBytes = 32LL * 1024 * 1024;
constexpr int kTopicFiles = 8;
constexpr int kCachedFiles = 10000;
const char* const kTopicId = "bench-topic";
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr int kTickMs = 16;

const ovk::bench::DevServerChild* server = nullptr;

QString fileUrl() {
  return server->baseUrl() + QStringLiteral("/files/generated/") + QString::number(kBytes);
}

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString topicFileUrl(int i) {
  return server->baseUrl() + QStringLiteral("/files/generated/") + QString::number(kTopicFileBytes) +
         QStringLiteral("?copy=") + QString::number(i);
}

// One run of one side: wall seconds and the CPU seconds of the process that
// downloaded (ours: this process, all its threads; curl: the child).
struct Run {
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

// The pairs of one comparison, ours beside curl on the same files, the two
// run one after the other in alternating order so drift favours neither.
struct Comparison {
  const char* name;
  qint64 bytes;  // per run
  std::vector<double> throughputRatios, cpuRatios;
  std::vector<double> oursMiBs, curlMiBs, oursCpu, curlCpu;  // per run, MiB/s and CPU s per GiB

  void add(const Run& ours, const Run& curl) {
    const double mib = static_cast<double>(bytes) / (1024 * 1024), gib = static_cast<double>(bytes) / kGiB;
    oursMiBs.push_back(mib / ours.wallSeconds);
    curlMiBs.push_back(mib / curl.wallSeconds);
    oursCpu.push_back(ours.cpuSeconds / gib);
    curlCpu.push_back(curl.cpuSeconds / gib);
    throughputRatios.push_back(curl.wallSeconds / ours.wallSeconds);
    cpuRatios.push_back(ours.cpuSeconds / curl.cpuSeconds);
  }
};
Comparison singleFile{"one 200 MiB file, ours / curl", kBytes, {}, {}, {}, {}, {}, {}};
Comparison topicJob{"topic job, 8 x 32 MiB / curl", kTopicFiles* kTopicFileBytes, {}, {}, {}, {}, {}, {}};
Comparison threeSlots{
    "3-slot queue, 8 x 32 MiB / curl --parallel 3", kTopicFiles* kTopicFileBytes, {}, {}, {}, {}, {}, {}};
std::vector<double> lateness;  // milliseconds, one per UI timer tick

Run curlRun(const QStringList& args) {
  const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  const int rc = QProcess::execute(QStringLiteral("curl"), args);
  Run run{wall.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
  if (rc != 0) run.wallSeconds = -1;
  return run;
}

// Runs `body` (which spins the event loop until its downloads end) as our side.
template <typename Body>
Run oursRun(Body body) {
  const double cpuBefore = cpuSeconds(RUSAGE_SELF);
  QElapsedTimer wall;
  wall.start();
  const bool ok = body();
  Run run{wall.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_SELF) - cpuBefore};
  if (!ok) run.wallSeconds = -1;
  return run;
}

// One pair per iteration; even iterations run curl first, odd ones ours.
template <typename Ours, typename Curl>
void runPairs(benchmark::State& state, Comparison& comparison, Ours ours, Curl curl) {
  int i = 0;
  for (auto _ : state) {
    Run a, b;
    if (i++ % 2 == 0) {
      b = curl();
      a = ours();
    } else {
      a = ours();
      b = curl();
    }
    if (a.wallSeconds <= 0 || b.wallSeconds <= 0) {
      state.SkipWithError("a download failed");
      return;
    }
    comparison.add(a, b);
  }
  state.SetBytesProcessed(state.iterations() * comparison.bytes * 2);
  using ovk::bench::median;
  state.counters["ours_MiB_s"] = median(comparison.oursMiBs);
  state.counters["curl_MiB_s"] = median(comparison.curlMiBs);
  state.counters["ours_cpu_s_GiB"] = median(comparison.oursCpu);
  state.counters["curl_cpu_s_GiB"] = median(comparison.curlCpu);
  state.counters["peak_rss_MB"] = ovk::bench::statusKb("VmHWM") / 1024.0;
}

void BM_DownloadClientVsCurl(benchmark::State& state) {
  QTemporaryDir dir;
  const QString target = QDir(dir.path()).filePath(QStringLiteral("file.bin"));
  const QString curlTarget = QDir(dir.path()).filePath(QStringLiteral("curl.bin"));
  const auto ours = [&] {
    return oursRun([&] {
      // Waits as the application does, in the event loop.
      const ovk::bench::UiLateness probe(kTickMs);
      const ovk::downloads::TransferOutcome outcome =
          ovk::bench::runToEnd(ovk::downloads::DownloadClient().download(QUrl(fileUrl()), target));
      lateness.insert(lateness.end(), probe.samples().begin(), probe.samples().end());
      return outcome.completed() && QFile(target).size() == kBytes;
    });
  };
  const auto curl = [&] {
    Run run = curlRun({QStringLiteral("-s"), QStringLiteral("-o"), curlTarget, fileUrl()});
    if (QFile(curlTarget).size() != kBytes) run.wallSeconds = -1;
    return run;
  };
  runPairs(state, singleFile, ours, curl);
}

// Whole topic jobs, each into a profile of its own (a job is kept per
// profile and topic for the life of the process), beside one curl run
// fetching the same eight addresses one after another.
void BM_TopicDownloadJobVsCurl(benchmark::State& state) {
  QTemporaryDir support;
  auto cache = std::make_shared<ovk::OfflineCache>(support.path());
  ovk::AppEnv::install(cache);
  ovk::catalogue::Topic topic;
  topic.id = QString::fromLatin1(kTopicId);
  // Jobs outlive a benchmark's run: every round of the process gets a profile of its own.
  static int run = 0;
  const auto ours = [&] {
    return oursRun([&] {
      const QString profile = QStringLiteral("bench-") + QString::number(run++);
      auto job = ovk::TopicDownloadJob::getOrCreate(profile, topic);
      // Waits as a dialog does, on the job's notifications.
      QEventLoop loop;
      const auto ended = [&] { return job->done || job->error || job->diskLow; };
      QObject::connect(job.get(), &ovk::Notifier::changed, &loop, [&] {
        if (ended()) loop.quit();
      });
      if (!ended()) loop.exec();
      const bool ok = job->done && job->doneBytes == kTopicFiles * kTopicFileBytes;
      QDir(*cache->profileDir(profile)).removeRecursively();
      return ok;
    });
  };
  QTemporaryDir dir;
  QStringList args{QStringLiteral("-s")};
  for (int i = 0; i < kTopicFiles; ++i)
    args << QStringLiteral("-o") << QDir(dir.path()).filePath(QString::number(i)) << topicFileUrl(i);
  runPairs(state, topicJob, ours, [&] { return curlRun(args); });
}

// The subject queue's transfers: eight files through the background queue's
// three slots, first in first out, into a fresh folder each time, beside curl
// on the same eight addresses, three at a time.
void BM_BackgroundQueueVsCurlParallel(benchmark::State& state) {
  const auto ours = [&] {
    QTemporaryDir dir;
    return oursRun([&] {
      ovk::downloads::BackgroundDownloadQueue queue;
      queue.initialize(ovk::downloads::BackgroundDownloadQueue::kDefaultSlots);
      std::vector<std::shared_ptr<ovk::downloads::DownloadRequest>> requests;
      for (int i = 0; i < kTopicFiles; ++i)
        requests.push_back(queue.enqueue(QUrl(topicFileUrl(i)), QDir(dir.path()).filePath(QString::number(i)),
                                         kTopicFileBytes));
      // Waits on the requests' events, as the progress screens do.
      QEventLoop loop;
      const auto ended = [&] {
        return std::none_of(requests.begin(), requests.end(), [](const auto& r) { return r->isActive(); });
      };
      for (const auto& request : requests)
        QObject::connect(request.get(), &ovk::downloads::DownloadRequest::event, &loop, [&] {
          if (ended()) loop.quit();
        });
      if (!ended()) loop.exec();
      return std::all_of(requests.begin(), requests.end(),
                         [](const auto& r) { return r->state() == ovk::downloads::DownloadState::Finished; });
    });
  };
  const auto curl = [&] {
    QTemporaryDir dir;
    QStringList args{QStringLiteral("-s"), QStringLiteral("--no-progress-meter"),
                     QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QStringLiteral("3")};
    for (int i = 0; i < kTopicFiles; ++i)
      args << QStringLiteral("-o") << QDir(dir.path()).filePath(QString::number(i)) << topicFileUrl(i);
    return curlRun(args);
  };
  runPairs(state, threeSlots, ours, curl);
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

// Every ratio side by side: min, median and max over the pairs.
void printRatios() {
  using ovk::bench::spreadText;
  std::printf("\n%-46s %-22s %-22s %s\n", "ratios (min / median / max)", "throughput", "CPU s per GiB",
              "pairs");
  for (const Comparison* c : {&singleFile, &topicJob, &threeSlots}) {
    std::printf("%-46s %-22s %-22s %zu\n", c->name, spreadText(c->throughputRatios).c_str(),
                spreadText(c->cpuRatios).c_str(), c->throughputRatios.size());
  }
  std::printf(
      "UI timer (%d ms) lateness during our 200 MiB download: max %.1f ms, p99 %.1f ms over %zu ticks\n",
      kTickMs, ovk::bench::percentile(lateness, 100), ovk::bench::percentile(lateness, 99), lateness.size());
}

// The topic's lessons, one 32 MiB medium each, as the curriculum answers them.
void scriptTopic(ovk::dev::DevServer& dev) {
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
            {"signed_url", dev.baseUrl() + "/files/generated/" + std::to_string(kTopicFileBytes) +
                               "?copy=" + std::to_string(i)}}}}});
  }
  dev.script("GET", std::string("/api/curriculum/topics/") + kTopicId + "/lessons",
             ovk::dev::Reply::json(200, nlohmann::json{{"lessons", lessons}}.dump()));
}

}  // namespace

BENCHMARK(BM_DownloadClientVsCurl)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TopicDownloadJobVsCurl)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackgroundQueueVsCurlParallel)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResolveAmongCachedFiles)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  const ovk::bench::DevServerChild child(scriptTopic);  // before any thread
  if (!child.started()) return 1;
  server = &child;
  QCoreApplication app(argc, argv);
  child.installAppEnv();
  // The server makes each file on its first request: not part of any figure.
  for (const QString& url : {fileUrl(), topicFileUrl(0)})
    QProcess::execute(QStringLiteral("curl"),
                      {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();
  ovk::AppEnv::clear();
  return 0;
}
