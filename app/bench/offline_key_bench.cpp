// The offline sign-in check value (PBKDF2-HMAC-SHA256, 600,000 rounds): our
// derivation beside libcrypto's PKCS5_PBKDF2_HMAC called directly and beside
// Qt's QPasswordDigestor (the earlier derivation), in the same run. After the
// table it prints each one's time over the direct call's.
#include "core/services/offline/offline_auth_cache.h"

#include <QByteArray>
#include <QPasswordDigestor>
#include <QString>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const QString kPassword = QStringLiteral("pa55word-of-a-teacher");
const QString kSalt = QStringLiteral("q0Xj4m3S2QkqzGm6yqk5m0QmVQ8s0Fq3Yx8b2hHk9aA=");
constexpr int kRounds = ovk::OfflineAuthCache::kIterations;

void BM_Ours(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ovk::OfflineAuthCache::hashPassword(kPassword, kSalt, kRounds));
}

void BM_OpenSslDirect(benchmark::State& state) {
  const QByteArray password = kPassword.toUtf8();
  const QByteArray salt = QByteArray::fromBase64(kSalt.toLatin1());
  unsigned char key[32];
  for (auto _ : state) {
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), kRounds, EVP_sha256(), sizeof key, key);
    if (ok != 1) state.SkipWithError("PKCS5_PBKDF2_HMAC failed");
    benchmark::DoNotOptimize(key);
  }
}

void BM_QPasswordDigestor(benchmark::State& state) {
  const QByteArray password = kPassword.toUtf8();
  const QByteArray salt = QByteArray::fromBase64(kSalt.toLatin1());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, kRounds, 32));
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        _times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto direct = _times.find("BM_OpenSslDirect/iterations:10/real_time");
    if (direct == _times.end()) return;
    std::printf("\nTime / PKCS5_PBKDF2_HMAC called directly (target for ours: at most 1.20)\n");
    for (const auto& [name, time] : _times) std::printf("%-44s %6.2f\n", name.c_str(), time / direct->second);
  }

 private:
  std::map<std::string, double> _times;
};

}  // namespace

BENCHMARK(BM_OpenSslDirect)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QPasswordDigestor)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
