#pragma once

// Alternated pairs of rounds, each round in a fresh process of vorn_bench:
// the comparisons of store_bench.cpp and the table bench_main.cpp prints.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 where there is none.
inline double statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) * 1024.0;
  }
  return 0;
}

// Sets the process's resident high-water mark ("VmHWM") back to what it holds
// now, so that a peak read later is the round's own and not the highest point
// of what ran before it (the process's start, the store's set-up); false where
// the system does not allow it.
inline bool resetResidentPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  return static_cast<bool>(clear);
}

inline double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What one round measured between start() and stop().
struct Round {
  double wallMs = 0, cpuMs = 0;
  // Bytes of resident memory over what the process held at start(): when
  // the clock stopped, and at the most in between.
  double rssAdded = 0, peakAdded = 0;
  double fileBytes = 0;  // of the box file an open loaded, else 0

  void start() {
    if (!resetResidentPeak()) {
      std::fprintf(stderr, "vorn_bench: the resident peak could not be reset; it counts what ran before\n");
    }
    _rss = statusBytes("VmRSS");
    _cpu = processCpuMs();
    _wall = std::chrono::steady_clock::now();
  }
  void stop() {
    wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _wall).count();
    cpuMs = processCpuMs() - _cpu;
    rssAdded = statusBytes("VmRSS") - _rss;
    peakAdded = statusBytes("VmHWM") - _rss;
  }

 private:
  double _rss = 0, _cpu = 0;
  std::chrono::steady_clock::time_point _wall;
};

using RoundRunner = std::function<Round(const std::string& name, const std::string& arg)>;
inline RoundRunner& roundRunner() {
  static RoundRunner runner;
  return runner;
}
inline void setRoundRunner(RoundRunner runner) { roundRunner() = std::move(runner); }

inline std::string& selfPath() {
  static std::string path;
  return path;
}

// Runs one round in a new process of this program.
inline Round runChild(const std::string& name, const std::string& arg) {
  const std::string command = "'" + selfPath() + "' --vorn-round '" + name + "' '" + arg + "'";
  FILE* child = popen(command.c_str(), "r");
  Round round;
  const bool read = child && std::fscanf(child, "%lf %lf %lf %lf %lf", &round.wallMs, &round.cpuMs,
                                         &round.rssAdded, &round.peakAdded, &round.fileBytes) == 5;
  if (child) pclose(child);
  if (!read) {
    std::fprintf(stderr, "vorn_bench: round %s %s gave no figures\n", name.c_str(), arg.c_str());
    std::exit(1);
  }
  return round;
}

// In a child: runs the round named by argv, prints its figures; true when
// this process was one.
inline bool runRoundFromArgs(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "--vorn-round") return false;
  const Round round = roundRunner()(argv[2], argv[3]);
  std::printf("%.4f %.4f %.0f %.0f %.0f\n", round.wallMs, round.cpuMs, round.rssAdded, round.peakAdded,
              round.fileBytes);
  return true;
}

inline int pairCount() {
  const char* n = std::getenv("VORN_BENCH_PAIRS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 5;
}

// Every pair of one comparison.
struct PairResult {
  std::string name, compares;
  std::vector<Round> ours, theirs;
};
inline std::vector<PairResult>& pairResults() {
  static std::vector<PairResult> results;
  return results;
}

inline double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// One iteration is one pair; the side that runs first alternates. The
// manual time is ours.
template <class Ours, class Theirs>
void runPairs(benchmark::State& state, const std::string& name, const std::string& compares, Ours ours,
              Theirs theirs) {
  PairResult result{name, compares, {}, {}};
  std::size_t pair = 0;
  for (auto _ : state) {
    Round a, b;
    if (pair++ % 2 == 0) {
      a = ours();
      b = theirs();
    } else {
      b = theirs();
      a = ours();
    }
    state.SetIterationTime(a.wallMs / 1e3);
    result.ours.push_back(a);
    result.theirs.push_back(b);
  }
  const auto median = [](const std::vector<Round>& rounds, double Round::*field) {
    std::vector<double> v;
    for (const auto& r : rounds) v.push_back(r.*field);
    return medianOf(v);
  };
  state.counters["ours_cpu_ms"] = median(result.ours, &Round::cpuMs);
  state.counters["leveldb_ms"] = median(result.theirs, &Round::wallMs);
  state.counters["leveldb_cpu_ms"] = median(result.theirs, &Round::cpuMs);
  if (median(result.ours, &Round::fileBytes) > 0) {
    state.counters["rss_added_MB"] = median(result.ours, &Round::rssAdded) / 1e6;
    state.counters["peak_added_MB"] = median(result.ours, &Round::peakAdded) / 1e6;
    state.counters["file_MB"] = median(result.ours, &Round::fileBytes) / 1e6;
  }
  pairResults().push_back(std::move(result));
}

// "min/median/max" of the figures, two decimals each.
inline std::string rangeOf(const std::vector<double>& v) {
  if (v.empty()) return "-";
  const auto [min, max] = std::minmax_element(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", *min, medianOf(v), *max);
  return text;
}

// LevelDB's figure over ours per pair, as min / median / max; then the memory
// of each open, held and at its peak, beside the file's size.
inline void printPairs() {
  if (pairResults().empty()) return;
  std::printf(
      "\nLevelDB / ours per alternated pair, each round a fresh process (above 1: the store is faster)\n"
      "%-32s %-20s %-20s %s\n",
      "comparison", "wall min/med/max", "cpu min/med/max", "what it compares");
  for (const auto& r : pairResults()) {
    std::vector<double> wall, cpu;
    for (std::size_t i = 0; i < r.ours.size(); ++i) {
      wall.push_back(r.theirs[i].wallMs / r.ours[i].wallMs);
      cpu.push_back(r.theirs[i].cpuMs / r.ours[i].cpuMs);
    }
    std::printf("%-32s %-20s %-20s %s\n", r.name.c_str(), rangeOf(wall).c_str(), rangeOf(cpu).c_str(),
                r.compares.c_str());
  }
  bool header = false;
  for (const auto& r : pairResults()) {
    if (r.ours.empty() || r.ours.front().fileBytes <= 0) continue;
    if (!header) {
      std::printf(
          "\nResident memory an open added: held when its clock stopped, and its peak while it ran\n"
          "(MB as medians, their ratios to the file's size as min/med/max)\n"
          "%-32s %8s %8s %-16s %8s %s\n",
          "open", "file MB", "held MB", "held / file", "peak MB", "peak / file");
      header = true;
    }
    std::vector<double> heldMb, peakMb, held, peak;
    for (const auto& o : r.ours) {
      heldMb.push_back(o.rssAdded / 1e6);
      peakMb.push_back(o.peakAdded / 1e6);
      held.push_back(o.rssAdded / o.fileBytes);
      peak.push_back(o.peakAdded / o.fileBytes);
    }
    std::printf("%-32s %8.1f %8.1f %-16s %8.1f %s\n", r.name.c_str(), r.ours.front().fileBytes / 1e6,
                medianOf(heldMb), rangeOf(held).c_str(), medianOf(peakMb), rangeOf(peak).c_str());
  }
}

}  // namespace bench
