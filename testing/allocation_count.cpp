#include "testing/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};
// How many threads count bytes now. Read before the thread's own flag, so that a program that
// never counts bytes pays no thread-local lookup per allocation (an emulated one under MinGW).
std::atomic<int> g_counting_threads{0};
thread_local bool t_counting = false;
thread_local size_t t_bytes_requested = 0;

}  // namespace

void* operator new(size_t size) {
  // A plain increment, not a locked one: the benchmarks allocate on one thread, and a locked
  // increment would cost the measured code as much as a small allocation does, which the
  // references (RapidJSON allocates with malloc) never pay.
  g_allocations.store(g_allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (g_counting_threads.load(std::memory_order_relaxed) != 0 && t_counting) {
    t_bytes_requested += size;
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// The pair of the replacement above: what it took from malloc goes back to free. (GCC cannot
// see that the two belong together and warns about the pairing.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace testing_support {

uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void StartCountingBytes() {
  g_counting_threads.fetch_add(1);
  t_bytes_requested = 0;
  t_counting = true;
}

size_t StopCountingBytes() {
  t_counting = false;
  g_counting_threads.fetch_sub(1);
  return t_bytes_requested;
}

}  // namespace testing_support
