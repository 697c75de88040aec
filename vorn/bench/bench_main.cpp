// The one main() of vorn_bench; every bench/*.cpp only registers benchmarks.
// A process started with --vorn-round runs one round of a comparison and
// prints its figures. Otherwise, after the usual table, it prints each
// comparison's ratios over its alternated pairs (bench_pairs.h). The
// allocator keeps its defaults, as in the app.
#include "bench_pairs.h"

#include <benchmark/benchmark.h>

#include <filesystem>

int main(int argc, char** argv) {
  if (bench::runRoundFromArgs(argc, argv)) return 0;
  bench::selfPath() = std::filesystem::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench::printPairs();
  benchmark::Shutdown();
  return 0;
}
