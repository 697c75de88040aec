#pragma once

// What the application's benchmarks share: the devserver in a child process,
// the readers of resident memory, the timer that shows how late the UI thread
// runs, waiting as the app's event loop waits, and the medians and spreads
// they print.
#include "core/models/user.h"

#include <QAbstractEventDispatcher>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovk::dev {
class DevServer;
}

namespace ovk::bench {

// The devserver in a child process of its own, so that neither its CPU nor
// its copies of the bodies count as the bench's. Make it before any thread
// exists (it forks). `prepare` runs in the child on the started server before
// the port is handed back, so its scripts answer the first request. The child
// ends with this object, or with the bench, whose end of a pipe it waits on.
class DevServerChild {
 public:
  using Prepare = std::function<void(dev::DevServer&)>;
  explicit DevServerChild(const Prepare& prepare = {});
  ~DevServerChild();
  DevServerChild(const DevServerChild&) = delete;
  DevServerChild& operator=(const DevServerChild&) = delete;

  [[nodiscard]] bool started() const { return _port > 0; }
  [[nodiscard]] int port() const { return _port; }
  [[nodiscard]] QString baseUrl() const;
  // A token of the demo school's administrator, issued by the child's server.
  [[nodiscard]] const std::string& adminToken() const { return _adminToken; }

  // Points the app's services at this server, with an in-memory secret store.
  void installAppEnv() const;

 private:
  pid_t _pid = -1;
  int _hold = -1;  // the child runs until this closes
  int _port = -1;
  std::string _adminToken;
};

// Stores `token` as the session's and the user it belongs to, as a sign-in
// does; the user, or nothing when the server did not know the token.
std::optional<User> signInWithToken(const std::string& token);

// Kilobytes of a field of /proc/<pid>/status ("VmRSS", "VmHWM", "RssAnon",
// ...), of this process by default; 0 when there is none.
[[nodiscard]] double statusKb(const char* field, pid_t pid = 0);

// The rise of this process's resident peak over its size at the start: the
// memory freed before is given back and the kernel's high-water mark reset
// (Linux 4.0 and later), so nothing before the start counts.
class PeakRise {
 public:
  PeakRise();
  [[nodiscard]] double kb() const;
  [[nodiscard]] double mb() const { return kb() / 1024.0; }

 private:
  double _before = 0;
};

// How late a timer of the UI thread fires while this lives: every tick's
// lateness past its interval, in milliseconds; the worst is the longest stall.
class UiLateness {
 public:
  explicit UiLateness(int tickMs = 16);
  UiLateness(const UiLateness&) = delete;
  UiLateness& operator=(const UiLateness&) = delete;

  void stop() { _timer.stop(); }
  [[nodiscard]] double worstMs() const { return _worst; }
  [[nodiscard]] const std::vector<double>& samples() const { return _samples; }

 private:
  int _tickMs;
  QTimer _timer;
  QElapsedTimer _clock;
  qint64 _last = -1;
  double _worst = 0;
  std::vector<double> _samples;
};

// Handles events until `done`, sleeping while none is due, as the app's own
// loop does. A loop of bare processEvents calls never sleeps (Qt ignores
// WaitForMoreEvents there) and never deletes what was left for later: it takes
// a core from the threads being measured and keeps every reply object of a
// run. `done` is asked each time the loop is about to sleep, so the wait adds
// no wake-up of its own.
template <typename Done>
void runUntil(Done done) {
  if (done()) return;
  QEventLoop loop;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
    if (done()) loop.quit();
  });
  loop.exec();
}

// Handles events for `ms` milliseconds.
void spinFor(int ms);

// Runs a task to its end in the event loop; gives its result.
template <typename T>
T runToEnd(QCoro::Task<T> task) {
  std::optional<T> result;
  auto wait = [&]() -> QCoro::Task<void> { result = co_await std::move(task); };
  auto running = wait();
  runUntil([&] { return result.has_value(); });
  return std::move(*result);
}
void runToEnd(QCoro::Task<void> task);

// `prefix` followed by `n` ("y12"). Appended piece by piece: g++ 12 warns
// falsely (-Wrestrict) on a literal before a number's text summed.
[[nodiscard]] std::string numbered(std::string prefix, long long n);

// The median (of an even count, the mean of the middle two); 0 of none.
[[nodiscard]] double median(std::vector<double> values);
// The value `percent` of the way up the sorted values; 0 of none.
[[nodiscard]] double percentile(std::vector<double> values, double percent);

// The lowest, the median and the highest of a set of figures.
struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};
[[nodiscard]] Spread spreadOf(const std::vector<double>& values);
// "min / median / max" with two decimals, or "-" of none.
[[nodiscard]] std::string spreadText(const std::vector<double>& values);

}  // namespace ovk::bench
