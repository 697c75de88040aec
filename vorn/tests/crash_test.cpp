// Kills a child process that writes and compacts a box at random moments and
// checks after each kill that the box opens with every acknowledged write and
// nothing that was never written. Between some lives a byte of the file is
// changed as well: the open must then give exactly what the file's other
// frames give, so nothing intact after the damage is lost and the damaged
// frame is not applied.
//
// The child is this test executable itself, started again with
// VORN_CRASH_CHILD set; it runs before main() and never returns.

#include "store_test_env.h"

#include <vorn/binary_reader.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <sstream>

namespace vorn::test {
namespace {

constexpr int kKeys = 40;

void say(const std::string& line) {
  std::string text = line + "\n";
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) ::_exit(3);
}

// Child: endless batches, each announced ("B" and its changes) before it is
// issued and acknowledged ("A") once its future completed.
[[noreturn]] void runChild(const std::string& folder, unsigned seed) {
  auto executor = std::make_shared<ManualExecutor>();
  VornImpl store(executor);
  store.init(folder);
  console::sink() = {};
  auto opened = store.openBox<Value>("crash");
  executor->drainUntil([&] { return opened.isReady(); });
  if (opened.hasError()) ::_exit(2);
  auto box = opened.get();
  say("R");  // open: the parent's clock for this life starts now
  std::mt19937 rng(seed);
  for (std::uint64_t n = 0;; ++n) {
    int kind = static_cast<int>(rng() % 20);
    std::string announce = "B";
    Future<void> done;
    if (kind == 0) {
      done = box.compact();
    } else if (kind <= 3) {
      std::vector<Key> keys{static_cast<int>(rng() % kKeys), static_cast<int>(rng() % kKeys)};
      for (const auto& k : keys) announce += " d" + k.toString();
      say(announce);
      done = box.deleteAll(keys);
    } else {
      std::vector<std::pair<Key, Value>> entries;
      int count = kind <= 6 ? 3 : 1;
      for (int i = 0; i < count; ++i) {
        int key = static_cast<int>(rng() % kKeys);
        std::string value = std::to_string(seed) + "x" + std::to_string(n) + "x" + std::to_string(i) +
                            std::string(rng() % 300, 'v');
        announce += " p" + std::to_string(key) + "=" + value;
        entries.emplace_back(key, value);
      }
      say(announce);
      done = box.putAll(std::move(entries));
    }
    executor->drainUntil([&] { return done.isReady(); });
    if (done.hasError()) ::_exit(4);
    if (kind != 0) say("A");
  }
}

const bool kChildMode = [] {
  const char* folder = std::getenv("VORN_CRASH_CHILD");
  if (folder) runChild(folder, static_cast<unsigned>(std::atoi(std::getenv("VORN_CRASH_SEED"))));
  return false;
}();

struct Change {
  int key;
  std::optional<std::string> value;  // none: deleted
};

// Changes one byte of a random frame of the file (a torn tail aside);
// returns what the other frames give.
std::optional<std::map<int, std::string>> damageOneFrame(const std::string& path, std::mt19937& rng,
                                                         int& damagedKey) {
  auto file = readFile(path);
  std::vector<FramePtr> frames;
  BinaryReader reader(file);
  while (FramePtr frame = reader.readFrame()) frames.push_back(frame);
  if (frames.empty()) return std::nullopt;
  const FramePtr hit = frames[rng() % frames.size()];
  file[static_cast<std::size_t>(hit->offset) + rng() % *hit->length] ^=
      static_cast<std::uint8_t>(1 + rng() % 255);
  writeFile(path, file);
  damagedKey = static_cast<int>(hit->key.asInt());
  std::map<int, std::string> rest;
  for (const auto& frame : frames) {
    const int key = static_cast<int>(frame->key.asInt());
    if (frame == hit) continue;
    if (frame->deleted) {
      rest.erase(key);
    } else {
      rest[key] = frame->value.get<std::string>();
    }
  }
  return rest;
}

std::vector<Change> parseBatch(const std::string& line) {
  std::vector<Change> changes;
  std::istringstream in(line.substr(1));
  std::string word;
  while (in >> word) {
    if (word[0] == 'd') {
      changes.push_back({std::stoi(word.substr(1)), std::nullopt});
    } else {
      auto eq = word.find('=');
      changes.push_back({std::stoi(word.substr(1, eq - 1)), word.substr(eq + 1)});
    }
  }
  return changes;
}

// Runs one child until a random moment, kills it and gives the lines it wrote.
std::vector<std::string> runAndKill(const std::string& folder, unsigned seed,
                                    std::chrono::microseconds life) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::setenv("VORN_CRASH_CHILD", folder.c_str(), 1);
    ::setenv("VORN_CRASH_SEED", std::to_string(seed).c_str(), 1);
    ::execl("/proc/self/exe", "vorn_tests", static_cast<char*>(nullptr));
    ::_exit(5);
  }
  ::close(out[1]);
  std::string text;
  char buffer[65536];
  // The life counts from the child's "R" (box open), so a loaded machine that
  // is slow to start the child still lets it write; ten seconds at most to get there.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ready = false;
  bool killed = false;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (!killed && now >= deadline) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    int wait = killed
                   ? 1000
                   : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, wait) <= 0) {
      if (killed) break;  // nothing more within a second: give up waiting
      continue;
    }
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (!ready && text.rfind("R\n", 0) == 0) {
      ready = true;
      deadline = std::chrono::steady_clock::now() + life;
    }
  }
  if (!killed) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child stopped on its own: " << status;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CrashTest, KilledWriterNeverLosesAcknowledgedWrites) {
  TempHome home;
  std::map<int, std::string> model;  // acknowledged state
  std::mt19937 rng(20261215);
  auto start = std::chrono::steady_clock::now();
  int runs = 0, acknowledged = 0, damaged = 0;
  while (runs < 300 && std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
    ++runs;
    auto lines = runAndKill(home.path(), rng(), std::chrono::microseconds(2000 + rng() % 40000));

    std::vector<Change> inFlight;
    for (const auto& line : lines) {
      if (line == "A") {
        for (const auto& c : inFlight) {
          if (c.value) {
            model[c.key] = *c.value;
          } else {
            model.erase(c.key);
          }
        }
        inFlight.clear();
        ++acknowledged;
      } else if (!line.empty() && line[0] == 'B') {
        inFlight = parseBatch(line);
      }
    }

    int damagedKey = -1;
    std::optional<std::map<int, std::string>> rest;
    if (runs % 3 == 0) rest = damageOneFrame(home.file("crash.vorn"), rng, damagedKey);
    damaged += rest.has_value();

    auto executor = std::make_shared<ManualExecutor>();
    VornImpl store(executor);
    store.init(home.path());
    ConsoleCapture quiet;
    auto opened = store.openBox<Value>("crash");
    executor->drain();
    ASSERT_TRUE(opened.isReady() && !opened.hasError()) << "run " << runs << ": " << describe(opened.error());
    auto box = opened.get();

    std::map<int, std::string> actual;
    for (const auto& key : box.keys()) {
      ASSERT_TRUE(key.isInt());
      actual[static_cast<int>(key.asInt())] = box.get(key).get<std::string>();
    }
    if (rest) {
      ASSERT_EQ(actual, *rest) << "run " << runs << ": damaged a frame of key " << damagedKey;
    }
    for (int key = 0; key < kKeys; ++key) {
      if (key == damagedKey) continue;  // its damaged frame is not applied
      std::optional<std::string> got, before, after;
      if (actual.count(key)) got = actual[key];
      if (model.count(key)) before = model[key];
      after = before;
      bool touched = false;
      for (const auto& c : inFlight) {
        if (c.key == key) {
          after = c.value;
          touched = true;
        }
      }
      // A batch cut by the kill may have reached the file in part, so each
      // of its keys shows either its old or its new state.
      bool ok =
          got == before ||
          (touched && (got == after || std::any_of(inFlight.begin(), inFlight.end(), [&](const Change& c) {
                         return c.key == key && c.value == got;
                       })));
      ASSERT_TRUE(ok) << "run " << runs << ", key " << key << ": got " << got.value_or("(none)").substr(0, 20)
                      << ", acknowledged " << before.value_or("(none)").substr(0, 20);
    }
    model = actual;
    auto closed = box.close();
    executor->drain();
    ASSERT_FALSE(closed.hasError());
  }
  EXPECT_GT(acknowledged, runs) << "the children got far enough to matter";
  EXPECT_GT(damaged, runs / 4);
  RecordProperty("runs", runs);
  RecordProperty("damaged", damaged);
  RecordProperty("acknowledged", acknowledged);
}

}  // namespace
}  // namespace vorn::test
