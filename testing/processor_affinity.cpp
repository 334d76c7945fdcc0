#include "testing/processor_affinity.h"

namespace testing_support {

std::vector<std::vector<int>> ProcessorSets() {
  const std::vector<int> allowed = AllowedProcessors();
  std::vector<std::vector<int>> sets;
  for (const size_t count : {size_t{1}, size_t{2}, allowed.size()}) {
    if (count > allowed.size() || (!sets.empty() && sets.back().size() >= count)) continue;
    sets.emplace_back(allowed.begin(), allowed.begin() + static_cast<std::ptrdiff_t>(count));
  }
  return sets;
}

ScopedProcessorAffinity::ScopedProcessorAffinity(const std::vector<int>& processors)
    : previous_(AllowedProcessors()) {
  applied_ = !previous_.empty() && SetAllowedProcessors(processors);
}

ScopedProcessorAffinity::~ScopedProcessorAffinity() {
  if (applied_) SetAllowedProcessors(previous_);
}

BusyThreads::BusyThreads(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    threads_.emplace_back([this] {
      while (!stop_.load(std::memory_order_relaxed)) {
      }
    });
  }
}

BusyThreads::~BusyThreads() {
  stop_ = true;
  for (std::thread& thread : threads_) thread.join();
}

}  // namespace testing_support
