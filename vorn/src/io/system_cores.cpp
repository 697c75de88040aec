#include "io/system_cores.h"

#include <thread>

#if __has_include(<sched.h>) && defined(__linux__)
#include <sched.h>
#define VORN_HAVE_AFFINITY 1
#endif

namespace vorn::io {

unsigned usableCores() noexcept {
#ifdef VORN_HAVE_AFFINITY
  // A process started on fewer cores than the machine has (taskset, a
  // container's limit) gains nothing from more threads than it may use.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace vorn::io
