#include "bench/bench_support.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(size_t size) {
  // A plain increment, not a locked one: the benchmarks allocate on one thread, and a locked
  // increment would cost the measured code as much as a small allocation does, which the
  // references (RapidJSON allocates with malloc) never pay.
  g_allocations.store(g_allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace tarvel_bench {

uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void ReportAllocations(benchmark::State& state, uint64_t start) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - start) /
                                                static_cast<double>(state.iterations()));
}

}  // namespace tarvel_bench
