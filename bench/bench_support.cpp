/*
 * Turns the growth of the process-wide allocation count into an average per iteration, shown with
 * the benchmark's results.
 */
#include "bench/bench_support.h"

namespace tarvel_bench {

void ReportAllocations(benchmark::State& state, uint64_t start) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - start) /
                                                static_cast<double>(state.iterations()));
}

}  // namespace tarvel_bench
