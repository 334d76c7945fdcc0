#ifndef TESTING_ALLOCATION_COUNT_H_
#define TESTING_ALLOCATION_COUNT_H_

#include <cstddef>
#include <cstdint>

// What goes through the global `operator new`, which allocation_count.cpp replaces: replacing
// the global allocation functions is the portable way to see every allocation of the standard
// containers. Linked as an object library (tarvel_allocation_count) by the programs that count:
// the benchmarks, which report allocations per operation, and the codec tests, which bound
// what a decode reserves.

namespace testing_support {

// Allocations made by this process so far. Cheap enough to leave in a benchmarked path: an
// unlocked increment, exact while one thread allocates.
uint64_t AllocationCount();

// Bytes counting of the calling thread; see `BytesAllocatedBy`. Not nested.
void StartCountingBytes();
size_t StopCountingBytes();

// The bytes that the calling thread asks for while `work` runs (other threads do not count).
template <typename Work>
size_t BytesAllocatedBy(Work&& work) {
  StartCountingBytes();
  work();
  return StopCountingBytes();
}

}  // namespace testing_support

#endif  // TESTING_ALLOCATION_COUNT_H_
