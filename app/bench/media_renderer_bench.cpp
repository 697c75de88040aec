// The media renderer beside a bare web view: the time from a new renderer
// showing the local demo MP4 to its page's first "progress" report, against a
// bare QWebEngineView with one <video autoplay> of the same file to its first
// "timeupdate"; and the resident memory of each (the process and its web
// engine helpers) with the page loaded. Every sample runs in a fresh child
// process of this program, so both start the web engine from cold; the two
// alternate, pair by pair, and the ratios are given per pair.
//   ovk_media_renderer_bench [--benchmark_repetitions=N ...]
#include "bench_support.h"
#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/media_resolver.h"
#include "model/demo_video.h"
#include "ui/student/screens/player/components/media_renderer.h"
#include "webview/platform/webview/web_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kTimeTarget = 1.3;
constexpr double kMemoryTarget = 1.2;
constexpr int kLimitMs = 30000;
constexpr int kSettleMs = 1000;  // after the first report, before memory is read

std::string selfPath;

// VmRSS of `pid` in MB.
double rssMb(long pid) { return ovk::bench::statusKb("VmRSS", static_cast<pid_t>(pid)) / 1024.0; }

// The resident memory of this process and every process below it (the web
// engine's zygote and renderer processes).
double treeRssMb() {
  std::map<long, std::vector<long>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    long ppid = 0;
    char state = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &ppid) == 2)
      children[ppid].push_back(std::stol(name));
  }
  double total = 0;
  std::vector<long> todo{static_cast<long>(getpid())};
  while (!todo.empty()) {
    const long pid = todo.back();
    todo.pop_back();
    total += rssMb(pid);
    for (long child : children[pid]) todo.push_back(child);
  }
  return total;
}

using ovk::bench::spinFor;

// One sample in this (child) process: prints "<ms> <MB>" or fails.
int runChild(int argc, char** argv, const std::string& variant) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto video = ovk::dev::demoVideoPath();
  if (!video) return 2;
  QTemporaryDir dir;
  QElapsedTimer timer;
  qint64 firstMs = -1;
  std::unique_ptr<QWidget> shown;

  if (variant == "bare") {
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("demo.mp4"));
    QFile::copy(QString::fromStdString(*video), copy);
    timer.start();
    auto* view = new QWebEngineView;
    shown.reset(view);
    view->resize(1280, 800);
    view->show();
    QObject::connect(view, &QWebEngineView::titleChanged, view, [&](const QString& title) {
      if (title == QLatin1String("playing") && firstMs < 0) firstMs = timer.elapsed();
    });
    view->setHtml(
        QStringLiteral(
            "<!DOCTYPE html><html><body style=\"margin:0;background:#000\">"
            "<video id=\"v\" autoplay muted src=\"demo.mp4\" style=\"width:100%;height:100vh\"></video>"
            "<script>document.getElementById('v').addEventListener('timeupdate', function () {"
            " document.title = 'playing'; }, {once: true});</script></body></html>"),
        QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
  } else {
    // The learner presses play as soon as the page is there.
    ovk::WebSurface::setMaker([](ovk::WebSurface::Kind kind, QWidget* parent) -> ovk::WebSurface* {
      auto* view = new ovk::WebView(kind, parent);
      QObject::connect(view, &ovk::WebSurface::loadEnded, view, [view](bool ok) {
        if (ok && view->page()) view->page()->runJavaScript(QStringLiteral("m.muted = true; m.play();"));
      });
      return view;
    });
    auto cache = std::make_shared<ovk::OfflineCache>(dir.path());
    ovk::AppEnv::install(std::make_shared<ovk::MediaResolver>(cache));
    const auto target = cache->mediaFile(QStringLiteral("bench"), QStringLiteral("v-1"),
                                         QStringLiteral("video/mp4"), QStringLiteral("demo.mp4"));
    if (!target || !QFile::copy(QString::fromStdString(*video), *target)) return 3;
    ovk::LessonMedia medium;
    medium.id = QStringLiteral("v-1");
    medium.mediaType = QStringLiteral("VIDEO");
    medium.signedUrl = QStringLiteral("https://media.example/v-1.mp4");
    timer.start();
    auto* renderer = new ovk::student::MediaRenderer(QStringLiteral("bench"));
    shown.reset(renderer);
    renderer->resize(1280, 800);
    renderer->show();
    renderer->setMedia(medium, ovk::student::MediaKind::video, [&](const ovk::student::MediaProgress& p) {
      if (p.type == QLatin1String("progress") && firstMs < 0) firstMs = timer.elapsed();
    });
  }
  while (firstMs < 0 && timer.elapsed() < kLimitMs) spinFor(5);
  if (firstMs < 0) return 4;
  spinFor(kSettleMs);
  std::printf("%lld %.1f\n", static_cast<long long>(firstMs), treeRssMb());
  std::fflush(stdout);
  return 0;
}

struct Totals {
  std::vector<double> ms, mb;
};
std::map<std::string, Totals> totals;

using ovk::bench::median;

// One sample of a variant in a child process; false when it gave none.
bool sampleOnce(const std::string& variant, double& ms, double& mb) {
  FILE* child = popen((selfPath + " --child " + variant + " 2>/dev/null").c_str(), "r");
  const bool read = child && std::fscanf(child, "%lf %lf", &ms, &mb) == 2;
  if (child) pclose(child);
  return read;
}

// One iteration is a pair of samples, bare view and renderer, the one that
// goes first alternating from pair to pair; the manual time is the renderer's.
void BM_MediaRendererBesideBareVideo(benchmark::State& state) {
  std::size_t pair = 0;
  for (auto _ : state) {
    const bool bareFirst = pair++ % 2 == 0;
    double ms[2] = {}, mb[2] = {};  // [bare, renderer]
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
      const int which = (i == 0) == bareFirst ? 0 : 1;
      ok = sampleOnce(which == 0 ? "bare" : "renderer", ms[which], mb[which]);
    }
    if (!ok) {
      state.SkipWithError("the child process gave no sample (is the demo video built?)");
      return;
    }
    state.SetIterationTime(ms[1] / 1000.0);
    totals["bare"].ms.push_back(ms[0]);
    totals["bare"].mb.push_back(mb[0]);
    totals["renderer"].ms.push_back(ms[1]);
    totals["renderer"].mb.push_back(mb[1]);
  }
  state.counters["renderer_first_ms"] = median(totals["renderer"].ms);
  state.counters["bare_first_ms"] = median(totals["bare"].ms);
  state.counters["renderer_rss_MB"] = median(totals["renderer"].mb);
  state.counters["bare_rss_MB"] = median(totals["bare"].mb);
}
BENCHMARK(BM_MediaRendererBesideBareVideo)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Renderer over bare view per pair: min, median and max.
void printRatios(const char* what, const std::vector<double>& renderer, const std::vector<double>& bare,
                 double target) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < renderer.size(); ++i) ratios.push_back(renderer[i] / bare[i]);
  const ovk::bench::Spread spread = ovk::bench::spreadOf(ratios);
  std::printf(
      "%s: renderer / bare view per pair %.2f/%.2f/%.2f (min/median/max; renderer %.0f, bare %.0f "
      "medians), target at most %.1fx: %s\n",
      what, spread.min, spread.median, spread.max, median(renderer), median(bare), target,
      spread.median <= target ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") return runChild(argc, argv, argv[2]);
  selfPath = std::filesystem::canonical("/proc/self/exe").string();
  // The web engine runs as root only without its sandbox, and offscreen without a GPU.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Totals& bare = totals["bare"];
  const Totals& renderer = totals["renderer"];
  if (bare.ms.empty() || renderer.ms.empty()) return 1;
  std::printf("\n");
  printRatios("first report (ms)", renderer.ms, bare.ms, kTimeTarget);
  printRatios("resident memory (MB)", renderer.mb, bare.mb, kMemoryTarget);
  return 0;
}
