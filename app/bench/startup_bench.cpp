// Start-up: the real ovk against the devserver beside a bare Qt Widgets window
// with one label, on a virtual display of their own. Each start is timed from
// the spawn to the first painted frame of the welcome page (the label for the
// bare window), which the program reports on stderr when
// OVK_REPORT_FIRST_FRAME is set; the resident memory is read at that moment.
// Every round starts both programs warm (in a home an earlier start of theirs
// filled: box files, caches) and cold (in a new, empty home each), the one
// that starts first alternating from round to round.
// It prints ovk's figures over the bare window's, and the goal for memory; no
// goal is set for the time.
//   ovk_startup_bench [rounds [ovk]]   (another ovk binary, to compare builds)
#include "bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 5;
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr double kMemoryTarget = 3.0;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "ovk_startup_bench: %s\n", what.c_str());
  std::exit(1);
}

// A child process; stdout and stderr go to `outFd` and `errFd` when given, else nowhere.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int errFd = -1, int outFd = -1) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : env) {
    if (value.empty()) {
      merged.erase(key);
    } else {
      merged[key] = value;
    }
  }
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : merged) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (errFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) fail("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A field of /proc/<pid>/status in MB ("VmRSS", "RssAnon", "RssFile").
double statusMegabytes(pid_t pid, const char* field) { return ovk::bench::statusKb(field, pid) / 1024.0; }

struct Sample {
  double ms = 0;
  double rssMb = 0;
  double anonMb = 0;
  double fileMb = 0;
};

// Waits for the "first-frame" line on the child's stderr; nothing on time-out or exit.
std::optional<Sample> firstFrame(pid_t pid, int readFd, Clock::time_point started) {
  std::string seen;
  char buffer[4096];
  while (Clock::now() - started < kStartLimit) {
    pollfd p{readFd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(readFd, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find("first-frame ") != std::string::npos) {
      Sample s;
      s.ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      s.rssMb = statusMegabytes(pid, "VmRSS");
      s.anonMb = statusMegabytes(pid, "RssAnon");
      s.fileMb = statusMegabytes(pid, "RssFile") + statusMegabytes(pid, "RssShmem");
      return s;
    }
  }
  std::fprintf(stderr, "%s\n", seen.c_str());
  return std::nullopt;
}

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;
  std::vector<Sample> warm, cold;
};

// A warm start runs in the program's home for the run: its first (unmeasured)
// start makes the box files, so the measured ones open them as every start
// after the first does. A cold start runs in a new, empty home, as the first
// start on a machine does. No session is ever stored, so ovk shows its
// welcome page.
Sample measure(const Program& program, const fs::path& home) {
  fs::create_directories(home);
  auto env = program.env;
  env["HOME"] = home.string();
  for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    env[xdg] = "";
  int fds[2];
  if (pipe(fds) != 0) fail("pipe");
  const auto started = Clock::now();
  const pid_t pid = spawn(program.argv, env, fds[1]);
  close(fds[1]);
  const auto sample = firstFrame(pid, fds[0], started);
  stop(pid);
  close(fds[0]);
  if (!sample) fail(program.name + " showed no first frame");
  return *sample;
}

// Starts a helper that writes one line once it is ready, to the descriptor
// named in its arguments (`{fd}`) or else to its stdout, and gives that line.
std::string startReporting(std::vector<std::string> argv, pid_t& pid, const std::string& what) {
  int fds[2];
  if (pipe(fds) != 0) fail("pipe");
  bool named = false;
  for (auto& arg : argv) {
    if (arg == "{fd}") {
      arg = std::to_string(fds[1]);
      named = true;
    }
  }
  pid = spawn(argv, {}, -1, named ? -1 : fds[1]);
  close(fds[1]);
  std::string line;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  if (line.empty()) fail(what + " did not start");
  return line;
}

std::string startDevServer(pid_t& pid, const fs::path& scratch) {
  const fs::path portFile = scratch / "port";
  pid = spawn({OVK_DEVSERVER_PATH, "--port", "0", "--port-file", portFile.string()}, {});
  for (int i = 0; i < 200 && !fs::exists(portFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::ifstream in(portFile);
  std::string port;
  if (!(in >> port)) fail("the devserver did not start");
  return "http://127.0.0.1:" + port;
}

using ovk::bench::median;

template <class Field>
std::vector<double> column(const std::vector<Sample>& samples, Field field) {
  std::vector<double> out;
  for (const auto& s : samples) out.push_back(s.*field);
  return out;
}

// ovk's figure over the bare window's: the ratio of the medians, and the
// lowest and highest of the rounds' own ratios; and the goal, if one is set.
template <class Field>
void printRatio(const char* what, const std::vector<Sample>& app, const std::vector<Sample>& bare,
                Field field, std::optional<double> target = std::nullopt) {
  std::vector<double> rounds;
  for (std::size_t i = 0; i < app.size(); ++i) rounds.push_back(app[i].*field / (bare[i].*field));
  const double ratio = median(column(app, field)) / median(column(bare, field));
  const ovk::bench::Spread spread = ovk::bench::spreadOf(rounds);
  std::printf("%-26s %6.2fx  (rounds %.2f-%.2f", what, ratio, spread.min, spread.max);
  if (target) std::printf("; target at most %.1fx: %s", *target, ratio <= *target ? "met" : "missed");
  std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  const fs::path scratch = fs::temp_directory_path() / ("ovk-startup-bench-" + std::to_string(getpid()));
  fs::create_directories(scratch);

  pid_t display = 0;
  pid_t bus = 0;
  pid_t server = 0;
  const std::string displayName = ":" + startReporting({"/usr/bin/Xvfb", "-displayfd", "{fd}", "-screen", "0",
                                                        "1280x800x24", "-nolisten", "tcp"},
                                                       display, "Xvfb");
  // A session bus of the run's own, as a desktop has: without one the secret
  // store lookup of the splash depends on what the machine autolaunches.
  const std::string busAddress = startReporting(
      {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, bus, "dbus-daemon");
  const std::string baseUrl = startDevServer(server, scratch);

  const std::map<std::string, std::string> common = {
      {"DISPLAY", displayName},
      {"DBUS_SESSION_BUS_ADDRESS", busAddress},
      {"QT_QPA_PLATFORM", "xcb"},
      {"OVK_REPORT_FIRST_FRAME", "1"},
      {"WAYLAND_DISPLAY", ""},
      {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu"},
      {"QTWEBENGINE_DISABLE_SANDBOX", getuid() == 0 ? "1" : ""}};
  Program bare{"bare-window", {OVK_BARE_WINDOW_PATH}, common, {}, {}};
  Program app{"ovk", {argc > 2 ? argv[2] : OVK_APP_PATH}, common, {}, {}};
  app.env["OVK_API_BASE_URL"] = baseUrl;

  // One start of each unmeasured: both read their libraries from the page
  // cache then, and have their warm homes filled.
  const auto warmHome = [&](const Program& p) { return scratch / ("home-" + p.name); };
  measure(bare, warmHome(bare));
  measure(app, warmHome(app));
  for (int round = 0; round < rounds; ++round) {
    Program* order[] = {&bare, &app};
    if (round % 2 == 1) std::swap(order[0], order[1]);
    for (Program* p : order) p->warm.push_back(measure(*p, warmHome(*p)));
    for (Program* p : order) {
      const fs::path home = scratch / ("cold-" + p->name + "-" + std::to_string(round));
      p->cold.push_back(measure(*p, home));
      fs::remove_all(home);
    }
  }
  stop(server);
  stop(bus);
  stop(display);
  fs::remove_all(scratch);

  std::printf(
      "Start-up to the first painted frame, %d rounds, the program that starts first alternating\n"
      "(medians; min-max of the time). warm: in a home an earlier start filled; cold: in a new home\n\n",
      rounds);
  std::printf("%-6s %-12s %10s %15s %9s %10s %10s\n", "start", "program", "time ms", "range ms", "RSS MB",
              "anon MB", "file MB");
  for (const auto& [start, samples] :
       {std::pair{"warm", &Program::warm}, std::pair{"cold", &Program::cold}}) {
    for (const Program* p : {&bare, &app}) {
      const auto& all = p->*samples;
      const auto times = column(all, &Sample::ms);
      std::printf("%-6s %-12s %10.0f %7.0f-%-7.0f %9.1f %10.1f %10.1f\n", start, p->name.c_str(),
                  median(times), *std::min_element(times.begin(), times.end()),
                  *std::max_element(times.begin(), times.end()), median(column(all, &Sample::rssMb)),
                  median(column(all, &Sample::anonMb)), median(column(all, &Sample::fileMb)));
    }
  }
  std::printf("\n");
  printRatio("time, ovk / bare, warm", app.warm, bare.warm, &Sample::ms);
  printRatio("time, ovk / bare, cold", app.cold, bare.cold, &Sample::ms);
  printRatio("memory, ovk / bare, warm", app.warm, bare.warm, &Sample::rssMb, kMemoryTarget);
  printRatio("memory, ovk / bare, cold", app.cold, bare.cold, &Sample::rssMb, kMemoryTarget);
  return 0;
}
