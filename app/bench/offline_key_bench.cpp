// The offline sign-in check value (PBKDF2-HMAC-SHA256, 600,000 rounds) as a
// sign-in waits for it: the app's hashPassword run off the UI thread and
// awaited there, as storing a sign-in does, beside libcrypto's
// PKCS5_PBKDF2_HMAC called directly on the same input (the call the app makes
// inside) and beside Qt's QPasswordDigestor (the earlier derivation). Each
// iteration runs the three once, in an order that turns from one iteration to
// the next, so a change of the machine's load falls on all of them alike; the
// ratios are taken per iteration. The app and the direct call spend the same
// rounds in the same function, so their ratio is near 1 by nature; what the
// app adds around the call (the UTF-8 and Base64 conversions, the hop to a
// worker thread and back) is measured apart, at one round, where the
// derivation itself costs next to nothing, in alternated pairs. All run on
// one core, so the speed of the core a thread lands on is alike for all.
#include "bench_support.h"
#include "core/services/offline/offline_auth_cache.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QPasswordDigestor>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sched.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("pa55word-of-a-teacher");
const QString kSalt = QStringLiteral("q0Xj4m3S2QkqzGm6yqk5m0QmVQ8s0Fq3Yx8b2hHk9aA=");
constexpr int kRounds = ovk::OfflineAuthCache::kIterations;
constexpr double kOursTarget = 1.20;  // ours over the direct call, median of the iterations

// The app's derivation as a sign-in waits for it: off the UI thread, awaited
// in the event loop.
bool ours(int rounds) {
  std::optional<QString> hash;
  auto job = [&]() -> QCoro::Task<void> {
    QFuture<QString> derived =
        QtConcurrent::run([rounds] { return ovk::OfflineAuthCache::hashPassword(kPassword, kSalt, rounds); });
    hash = co_await derived;
  };
  auto running = job();
  ovk::bench::runUntil([&] { return hash.has_value(); });
  return !hash->isEmpty();
}

const QByteArray& passwordBytes() {
  static const QByteArray bytes = kPassword.toUtf8();
  return bytes;
}

const QByteArray& saltBytes() {
  static const QByteArray bytes = QByteArray::fromBase64(kSalt.toLatin1());
  return bytes;
}

bool direct(int rounds) {
  unsigned char key[32];
  const int ok = PKCS5_PBKDF2_HMAC(passwordBytes().constData(), int(passwordBytes().size()),
                                   reinterpret_cast<const unsigned char*>(saltBytes().constData()),
                                   int(saltBytes().size()), rounds, EVP_sha256(), sizeof key, key);
  benchmark::DoNotOptimize(key);
  return ok == 1;
}

bool qtDigestor(int rounds) {
  const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, passwordBytes(),
                                                            saltBytes(), rounds, 32);
  return key.size() == 32;
}

// Milliseconds one derivation took, or nothing when it failed.
std::optional<double> timed(const std::function<bool()>& derive) {
  const auto start = std::chrono::steady_clock::now();
  if (!derive()) return std::nullopt;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

enum Side { kDirect, kOurs, kQt, kSides };
const char* const kSideNames[kSides] = {"PKCS5_PBKDF2_HMAC called directly",
                                        "ours: hashPassword off the UI thread, awaited",
                                        "Qt's QPasswordDigestor"};

// Milliseconds per iteration and side, at the full rounds.
std::array<std::vector<double>, kSides> fullRounds;
// Microseconds per pair at one round: the direct call and ours.
std::vector<double> directOneRound, oursOneRound, addedOneRound;

void BM_Derivations(benchmark::State& state) {
  const std::function<bool()> sides[kSides] = {[] { return direct(kRounds); }, [] { return ours(kRounds); },
                                               [] { return qtDigestor(kRounds); }};
  std::size_t iteration = 0;
  for (auto _ : state) {
    std::array<double, kSides> ms{};
    for (std::size_t k = 0; k < kSides; ++k) {
      const std::size_t side = (iteration + k) % kSides;
      const std::optional<double> took = timed(sides[side]);
      if (!took) {
        state.SkipWithError("a derivation failed");
        return;
      }
      ms[side] = *took;
    }
    ++iteration;
    for (std::size_t side = 0; side < kSides; ++side) fullRounds[side].push_back(ms[side]);
    state.SetIterationTime(ms[kOurs] / 1000.0);
  }
  state.counters["direct_ms"] = ovk::bench::median(fullRounds[kDirect]);
  state.counters["ours_ms"] = ovk::bench::median(fullRounds[kOurs]);
  state.counters["qt_ms"] = ovk::bench::median(fullRounds[kQt]);
}

void BM_AddedAroundTheCall(benchmark::State& state) {
  (void)ours(1);  // the worker pool's first thread is made outside the figures
  bool oursFirst = false;
  for (auto _ : state) {
    oursFirst = !oursFirst;
    const std::optional<double> first = timed([&] { return oursFirst ? ours(1) : direct(1); });
    const std::optional<double> second = timed([&] { return oursFirst ? direct(1) : ours(1); });
    if (!first || !second) {
      state.SkipWithError("a derivation failed");
      return;
    }
    const double oursUs = (oursFirst ? *first : *second) * 1000.0;
    const double directUs = (oursFirst ? *second : *first) * 1000.0;
    oursOneRound.push_back(oursUs);
    directOneRound.push_back(directUs);
    addedOneRound.push_back(oursUs - directUs);
    state.SetIterationTime(oursUs / 1e6);
  }
  state.counters["added_us"] = ovk::bench::median(addedOneRound);
}

void printFigures() {
  if (fullRounds[kDirect].empty()) return;
  std::printf(
      "\n%d rounds, %zu iterations, the order turning; medians, and each over the direct call per "
      "iteration (min / median / max)\n",
      kRounds, fullRounds[kDirect].size());
  std::vector<double> oursRatios;
  for (std::size_t side = 0; side < kSides; ++side) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < fullRounds[side].size(); ++i)
      ratios.push_back(fullRounds[side][i] / fullRounds[kDirect][i]);
    if (side == kOurs) oursRatios = ratios;
    std::printf("%-46s %9.1f ms  %s\n", kSideNames[side], ovk::bench::median(fullRounds[side]),
                ovk::bench::spreadText(ratios).c_str());
  }
  const double oursRatio = ovk::bench::median(oursRatios);
  std::printf("target: ours at most %.2fx the direct call (median of the iterations): %.2fx, %s\n",
              kOursTarget, oursRatio, oursRatio <= kOursTarget ? "met" : "missed");
  if (addedOneRound.empty()) return;
  const double added = ovk::bench::median(addedOneRound);
  std::printf(
      "what ours adds around the call, at one round, %zu alternated pairs: %.1f us (median; direct %.1f "
      "us, ours %.1f us), %.3f %% of the direct call at %d rounds\n",
      addedOneRound.size(), added, ovk::bench::median(directOneRound), ovk::bench::median(oursOneRound),
      added / 10.0 / ovk::bench::median(fullRounds[kDirect]), kRounds);
}

}  // namespace

BENCHMARK(BM_Derivations)->Iterations(12)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AddedAroundTheCall)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseManualTime();

int main(int argc, char** argv) {
  // Every thread on the core the bench started on: where cores run at
  // different speeds (a virtual machine's may), the core the worker thread
  // lands on would decide the ratio, not what the app does. Threads made
  // later (the worker pool's) inherit the mask.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror("sched_setaffinity");
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printFigures();
  return 0;
}
