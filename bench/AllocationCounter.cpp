/*
 * Replaces the global allocator with malloc and free, counting each successful plain allocation.
 * While an AllocationFailure lives, it also fails large allocations on demand. The failure
 * settings are three atomics shared by all threads: a size threshold that is 0 when off, the
 * failures left and the failures made.
 */
#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::size_t> gFailFrom{0};  // 0: nothing fails
std::atomic<std::uint64_t> gFailuresLeft{0};
std::atomic<std::uint64_t> gFailed{0};

bool TakeFailure(std::size_t size) {
  const std::size_t from = gFailFrom.load(std::memory_order_relaxed);
  // Example: with a threshold of 4096, a 100-byte request goes through, and a 4096-byte one takes
  // a failure while any are left.
  if (from == 0 || size < from) return false;
  std::uint64_t left = gFailuresLeft.load(std::memory_order_relaxed);
  // When the race is lost, compare_exchange_weak reloads left, so concurrent requests together
  // take at most the count that was set.
  while (left > 0) {
    if (gFailuresLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      gFailed.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}
}  // namespace

std::uint64_t bench::AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

bench::AllocationFailure::AllocationFailure(std::size_t bytes, std::uint64_t count) {
  gFailed.store(0);
  gFailuresLeft.store(count);
  // The threshold is stored last, so a request that sees it also sees the new count. A threshold
  // of 0 turns failing off.
  gFailFrom.store(bytes);
}

bench::AllocationFailure::~AllocationFailure() { gFailFrom.store(0); }

std::uint64_t bench::AllocationFailure::Failed() const { return gFailed.load(); }

// Every plain form, so that no block crosses between this allocator and the library's (the
// aligned forms stay the library's, in pairs). Not inlined: the compiler would then pair the
// free() in them with the new-expressions of the caller and warn.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (TakeFailure(size)) return nullptr;
  // A failed request is not counted. A zero-byte request still gets a block of its own.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size) {
  if (void* block = operator new(size, std::nothrow)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
