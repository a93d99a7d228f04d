/*
 * Spreads indices over threads through one shared atomic counter: each thread, the caller
 * included, takes the next index until the counter reaches count.
 */
#include "Core/Base/Parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace base {

void ParallelFor(std::size_t count, unsigned helpers, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      work(i);
    }
  };
  // At most count - 1 helpers are started because the caller takes part; 5 items and 8 helpers
  // start 4.
  const std::size_t started = std::min<std::size_t>(helpers, count > 0 ? count - 1 : 0);
  std::vector<std::jthread> threads;
  threads.reserve(started);
  // A thread that cannot start leaves its share to the others.
  try {
    for (std::size_t t = 0; t < started; ++t) threads.emplace_back(run);
  } catch (const std::system_error&) {
  }
  // The jthreads join when the vector is destroyed, which happens after this share is done.
  run();
}

unsigned HelperThreads() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 1 ? std::min(hardware - 1, 15u) : 0u;
}

}  // namespace base
