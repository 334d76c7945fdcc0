#ifndef BENCH_BENCH_SUPPORT_H_
#define BENCH_BENCH_SUPPORT_H_

#include <benchmark/benchmark.h>

#include <cstdint>

#include "testing/allocation_count.h"

namespace tarvel_bench {

// Allocations made by this process so far (every operator new), so that a benchmark can report
// how many one operation makes.
using testing_support::AllocationCount;

// Reports the allocations per iteration made since `start` as the counter "allocs".
void ReportAllocations(benchmark::State& state, uint64_t start);

}  // namespace tarvel_bench

#endif  // BENCH_BENCH_SUPPORT_H_
