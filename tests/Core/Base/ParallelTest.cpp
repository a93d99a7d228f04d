// ParallelFor: every index runs exactly once, on several threads when helpers are asked for,
// and in order on the calling thread when none are.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Core/Base/Parallel.h"

namespace {

TEST(ParallelTest, EveryIndexRunsOnceWhateverTheHelpers) {
  for (unsigned helpers : {0u, 1u, 3u, 15u}) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
      SCOPED_TRACE(testing::Message() << helpers << " helpers, " << count << " items");
      std::vector<std::atomic<int>> runs(count);
      base::ParallelFor(count, helpers, [&](std::size_t i) { runs[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i;
    }
  }
}

TEST(ParallelTest, HelpersShareTheWorkAndNoneAreLeftRunning) {
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::atomic<int> waiting{0};
  // Each of the first four items waits until four are running at once: only four threads
  // get past that.
  base::ParallelFor(64, 3, [&](std::size_t i) {
    if (i < 4) {
      waiting.fetch_add(1);
      while (waiting.load() < 4) std::this_thread::yield();
    }
    const std::lock_guard<std::mutex> guard(lock);
    threads.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_TRUE(threads.count(std::this_thread::get_id()));

  std::vector<std::size_t> order;
  const std::thread::id caller = std::this_thread::get_id();
  base::ParallelFor(5, 0, [&](std::size_t i) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    order.push_back(i);
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

}  // namespace
