// How long `RequestTicket::Cancel` of a repeating request takes to return once the run under
// way has ended, when the request is due again at once (its callback outlasts its interval),
// on one, two and all processors. A measurement, not a benchmark pair: each round is one run
// of the callback long.
//
//   tarvel_cancel_latency [ROUNDS [RUN_MS [INTERVAL_MS]]] [--busy]
//
// For each processor set: ROUNDS times (default 1000), a request repeating every INTERVAL_MS
// (default 20) whose callback sleeps RUN_MS (default 250) is cancelled from another thread at
// a random moment of a run. The latency is from the end of that run (or from the call, when
// no run was under way) to the return of `Cancel`. `--busy` keeps every processor of the set
// busy meanwhile. Prints median, 99th percentile and worst per set.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "firebase/support/scheduler.h"
#include "firebase/support/semaphore.h"
#include "testing/processor_affinity.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MicrosecondsSinceEpoch(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

// The latencies of `rounds` cancels, in microseconds.
std::vector<int64_t> Measure(int rounds, int run_ms, int interval_ms) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> moment(0, run_ms * 4 / 5);
  std::vector<int64_t> latencies;
  firebase::Scheduler scheduler;
  for (int round = 0; round < rounds; ++round) {
    std::atomic<int64_t> last_end{0};
    auto started = std::make_shared<firebase::Semaphore>(0);
    firebase::RequestTicket ticket = scheduler.Schedule(
        [&last_end, started, run_ms] {
          started->Post();
          std::this_thread::sleep_for(std::chrono::milliseconds(run_ms));
          last_end = MicrosecondsSinceEpoch(Clock::now());
        },
        0, static_cast<uint64_t>(interval_ms));
    if (!started->TimedWait(60000)) {
      std::fprintf(stderr, "the request did not start\n");
      std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    const int64_t called = MicrosecondsSinceEpoch(Clock::now());
    ticket.Cancel();
    const int64_t returned = MicrosecondsSinceEpoch(Clock::now());
    latencies.push_back(returned - std::max(called, last_end.load()));
  }
  return latencies;
}

}  // namespace

int main(int argc, char** argv) {
  bool busy = false;
  std::vector<int> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--busy") == 0) {
      busy = true;
    } else {
      numbers.push_back(std::atoi(argv[i]));
    }
  }
  const int rounds = numbers.size() > 0 ? numbers[0] : 1000;
  const int run_ms = numbers.size() > 1 ? numbers[1] : 250;
  const int interval_ms = numbers.size() > 2 ? numbers[2] : 20;
  std::printf("cancel latency: %d rounds, runs of %d ms every %d ms%s\n", rounds, run_ms,
              interval_ms, busy ? ", every processor busy" : "");
  for (const std::vector<int>& processors : testing_support::ProcessorSets()) {
    const size_t count = processors.size();
    const testing_support::ScopedProcessorAffinity pinned(processors);
    if (!pinned.applied()) {
      std::fprintf(stderr, "could not keep to %zu processors\n", count);
      return 1;
    }
    const testing_support::BusyThreads busy_threads(busy ? count : 0);
    std::vector<int64_t> latencies = Measure(rounds, run_ms, interval_ms);
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
      return latencies[std::min(
          latencies.size() - 1,
          static_cast<size_t>(share * static_cast<double>(latencies.size())))];
    };
    std::printf("%2zu processors: median %lld us, 99th percentile %lld us, worst %lld us\n", count,
                static_cast<long long>(at(0.5)), static_cast<long long>(at(0.99)),
                static_cast<long long>(latencies.back()));
    std::fflush(stdout);
  }
  return 0;
}
