/*
 * Runs a devserver in a forked child, signs the app in to it, and measures this process's resident
 * peak and the delays of its UI thread. The child hands its port and an administrator's token back
 * over one pipe and lives until a second one closes. A bench that signs in makes the child first,
 * then the Qt application, then calls installAppEnv and signInWithToken, which waits in a Qt event
 * loop.
 */
#include "bench_support.h"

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

#include <QDateTime>

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace ovk::bench {

namespace {

// The demo school's administrator in the devserver's demo data.
constexpr int kDemoAdministrator = 3;

// A pipe may take fewer bytes than asked, so each round goes on from where the last write ended.
bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// End of file counts as a failure: a child that dies halfway through its hand-over gives false,
// not a partial value.
bool readAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

DevServerChild::DevServerChild(const Prepare& prepare) {
  int handOver[2], hold[2];
  if (pipe2(handOver, O_CLOEXEC) != 0) return;
  if (pipe2(hold, O_CLOEXEC) != 0) {
    close(handOver[0]);
    close(handOver[1]);
    return;
  }
  _pid = fork();
  if (_pid == 0) {
    close(handOver[0]);
    // The child drops its copy of this write end, or its read of hold[0] would never see end of
    // file when the bench closes the other copy.
    close(hold[1]);
    int code = 0;
    {
      dev::DevServer server;
      const int port = server.start();
      if (port > 0 && prepare) prepare(server);
      std::string token;
      {
        std::lock_guard lock(server.modelMutex());
        token = server.model().issueToken(kDemoAdministrator);
      }
      const auto length = static_cast<int>(token.size());
      if (writeAll(handOver[1], &port, sizeof port) && writeAll(handOver[1], &length, sizeof length) &&
          writeAll(handOver[1], token.data(), token.size())) {
        close(handOver[1]);
        char c;
        (void)!read(hold[0], &c, 1);  // returns once the bench's end is closed
      } else {
        code = 1;
      }
      server.stop();
    }
    // Skips the exit handlers and stdio buffers copied from the bench; the server was destroyed
    // with the block above.
    _exit(code);
  }
  // If the parent kept this write end open, readAll would block forever after an early death of
  // the child.
  close(handOver[1]);
  close(hold[0]);
  _hold = hold[1];
  int port = -1, length = 0;
  if (_pid > 0 && readAll(handOver[0], &port, sizeof port) && readAll(handOver[0], &length, sizeof length) &&
      length > 0 && length <= 4096) {
    _adminToken.resize(static_cast<std::size_t>(length));
    // _port is set last, so started() also means that the whole token arrived.
    if (readAll(handOver[0], _adminToken.data(), _adminToken.size())) _port = port;
  }
  close(handOver[0]);
  if (!started()) std::fprintf(stderr, "the devserver did not start\n");
}

DevServerChild::~DevServerChild() {
  // Closing comes before waiting: the child ends only once this pipe closes, so the other order
  // would hang.
  if (_hold >= 0) close(_hold);
  if (_pid > 0) waitpid(_pid, nullptr, 0);
}

QString DevServerChild::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:") + QString::number(_port);
}

void DevServerChild::installAppEnv() const {
  ApiConstants::setBaseUrlForTests(baseUrl());
  AppEnv::install(std::make_shared<SecureStorageGate>(std::make_shared<MemorySecretBackend>()));
}

std::optional<User> signInWithToken(const std::string& token) {
  Token session;
  session.accessToken = QString::fromStdString(token);
  session.expiryDate = json::fromQDateTime(QDateTime::currentDateTime().addDays(1));
  // The token is stored first because refreshAuthUser is not handed one.
  if (!runToEnd(AppStorageService().storeToken(session))) return std::nullopt;
  const ResultError<User> user = runToEnd(AuthService().refreshAuthUser());
  if (!user.succeeded() || !runToEnd(AppStorageService().storeAuthUser(user.value()))) return std::nullopt;
  return user.value();
}

double statusKb(const char* field, pid_t pid) {
  std::ifstream status(pid > 0 ? "/proc/" + std::to_string(pid) + "/status"
                               : std::string("/proc/self/status"));
  const std::size_t length = std::strlen(field);
  std::string line;
  while (std::getline(status, line)) {
    // The colon must follow the name directly, so a field that merely begins with the same letters
    // does not match. strtod skips the padding and stops at the unit: "VmRSS:   1234 kB" gives
    // 1234.
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
      return std::strtod(line.c_str() + length + 1, nullptr);
  }
  return 0;
}

PeakRise::PeakRise() {
  // Trimming comes before the reset, or the freed pages would still count in the new peak. The
  // temporary stream closes within its statement, so the reset is done before _before is read.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  _before = statusKb("VmRSS");
}

double PeakRise::kb() const { return statusKb("VmHWM") - _before; }

UiLateness::UiLateness(int tickMs) : _tickMs(tickMs) {
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setInterval(tickMs);
  QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
    const qint64 now = _clock.nsecsElapsed();
    if (_last >= 0) {
      // Lateness is the gap between two ticks less the interval: with 16 ms, ticks at 16 and 116
      // ms give 84. An early tick counts as 0, and the first only sets _last.
      const double late = std::max(0.0, static_cast<double>(now - _last) / 1e6 - _tickMs);
      _samples.push_back(late);
      _worst = std::max(_worst, late);
    }
    _last = now;
  });
  _clock.start();
  _timer.start();
}

void spinFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void runToEnd(QCoro::Task<void> task) {
  bool done = false;
  // The coroutine refers to task and done by reference, so both must outlive it; runUntil keeps
  // this frame alive until done is set.
  auto wait = [&]() -> QCoro::Task<void> {
    co_await std::move(task);
    done = true;
  };
  auto running = wait();
  runUntil([&] { return done; });
}

std::string numbered(std::string prefix, long long n) {
  prefix += std::to_string(n);
  return prefix;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double percentile(std::vector<double> values, double percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Truncates to an index: 200 values at 99 give 198, the second highest. At 100 the index equals
  // the size, so it is capped to the last value.
  const auto at = static_cast<std::size_t>(static_cast<double>(values.size()) * percent / 100.0);
  return values[std::min(values.size() - 1, at)];
}

Spread spreadOf(const std::vector<double>& values) {
  if (values.empty()) return {};
  // These are iterators into the caller's values, which stay in place because median sorts its own
  // copy.
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {*low, median(values), *high};
}

std::string spreadText(const std::vector<double>& values) {
  if (values.empty()) return "-";
  const Spread s = spreadOf(values);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f", s.min, s.median, s.max);
  return text;
}

}  // namespace ovk::bench
