#pragma once
// How much a piece of work raised the process's peak resident memory: catches a reader that
// allocates what a file claims instead of what it holds.

#include <sys/resource.h>

namespace test {

// Growth of the peak resident memory while `run` runs, in MB (0 when the peak reached
// earlier was not passed).
template <class Run>
long PeakMemoryGrowthMb(Run&& run) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  run();
  getrusage(RUSAGE_SELF, &after);
  return (after.ru_maxrss - before.ru_maxrss) / 1024;  // kilobytes on Linux
}

}  // namespace test
