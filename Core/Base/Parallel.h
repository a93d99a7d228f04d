#pragma once

#include <cstddef>
#include <functional>

namespace base {

// Runs `work(i)` for every i in [0, count) on the calling thread and up to `helpers` more
// threads, and returns once every call has returned. Calls for different i run at the same
// time: `work` must only touch what belongs to its i. With no helpers (or one item) every
// call runs on the calling thread, in order. `work` must not throw: an exception that leaves
// it on a helper thread ends the program.
void ParallelFor(std::size_t count, unsigned helpers, const std::function<void(std::size_t)>& work);

// Helper threads worth starting for CPU-bound work: one fewer than the machine's hardware
// threads, at most 15.
unsigned HelperThreads();

}  // namespace base
