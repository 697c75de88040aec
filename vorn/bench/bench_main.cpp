// The one main() of vorn_bench; every bench/*.cpp only registers benchmarks.
// After the usual table it prints each store run's speed against LevelDB's on
// the same workload: LevelDB's time over ours (above 1: the store is faster).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      _times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      if (auto cold = run.counters.find("cold_ms"); cold != run.counters.end())
        _cold[name] = cold->second.value;
      _order.push_back(name);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // A plain open of a box also holds every value afterwards, so it is also
    // set against LevelDB's open with a read of every entry.
    const std::vector<std::pair<std::regex, std::string>> rules = {
        {std::regex("^Vorn(.*)$"), "LevelDb$1"},
        {std::regex("^VornOpen/(\\d+)/0/(.*)$"), "LevelDbOpen/$1/1/$2"},
    };
    bool header = false;
    for (const auto& ours : _order) {
      for (const auto& [pattern, replacement] : rules) {
        if (!std::regex_match(ours, pattern)) continue;
        const std::string theirs = std::regex_replace(ours, pattern, replacement);
        auto it = _times.find(theirs);
        if (it == _times.end()) continue;
        if (!header) {
          std::printf("\nLevelDB time / ours (above 1: faster than LevelDB)\n%-44s %-44s %6s %6s %6s\n",
                      "ours", "LevelDB", "wall", "cpu", "cold");
          header = true;
        }
        const auto& [wall, cpu] = _times[ours];
        std::printf("%-44s %-44s %6.2f %6.2f", ours.c_str(), theirs.c_str(), it->second.first / wall,
                    it->second.second / cpu);
        // The first round of a workload, on memory the process never had.
        if (_cold.count(ours) && _cold.count(theirs)) std::printf(" %6.2f", _cold[theirs] / _cold[ours]);
        std::printf("\n");
      }
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> _times;
  std::map<std::string, double> _cold;
  std::vector<std::string> _order;
};

}  // namespace

int main(int argc, char** argv) {
  // glibc moves its mmap and trim thresholds up as a process frees large
  // blocks, so whether a round finds a warm heap or faults every page in
  // again would depend on what ran before it. Fixed at the values a
  // long-running process moves them to (the heap kept), every workload sees
  // the same heap.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
