#pragma once

#include <cstddef>
#include <cstdint>

// Counts the program's heap allocations: linking AllocationCounter.cpp replaces the plain
// forms of operator new and delete for the whole program, so benchmarks and tests can show
// that a path allocates nothing, and tests can make allocations fail. Link it through the
// `allocation_counter` target only.
namespace bench {

// Allocations made through operator new (any plain form) since the program started.
std::uint64_t AllocationCount();

// While it lives, allocations of at least `bytes` through operator new fail (std::bad_alloc),
// on every thread, the first `count` times: how a test has a decoder run out of memory.
class AllocationFailure {
 public:
  explicit AllocationFailure(std::size_t bytes, std::uint64_t count = UINT64_MAX);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Allocations failed since it was made.
  std::uint64_t Failed() const;
};

}  // namespace bench
