#pragma once

#include <cstdint>

// Counts the program's heap allocations: linking AllocationCounter.cpp replaces the plain
// forms of operator new and delete for the whole program, so benchmarks and tests can show
// that a path allocates nothing. Link it through the `allocation_counter` target only.
namespace bench {

// Allocations made through operator new (any plain form) since the program started.
std::uint64_t AllocationCount();

}  // namespace bench
