#ifndef TESTING_PROCESSOR_AFFINITY_H_
#define TESTING_PROCESSOR_AFFINITY_H_

// Errors: nothing throws; a set that the system refuses leaves `applied()` false.

#include <vector>

namespace testing_support {

// The processors (by number) that the calling thread may run on; empty when the system does
// not tell.
std::vector<int> AllowedProcessors();

// Keeps the threads of a test on some of the processors for a scope: the calling thread, and
// every thread started meanwhile (on Windows, the whole process). Gives the set it found back
// when it goes. For tests that must see code on one, two or all processors; owned by the test,
// on the thread that made it.
class ScopedProcessorAffinity {
 public:
  explicit ScopedProcessorAffinity(const std::vector<int>& processors);
  ~ScopedProcessorAffinity();

  ScopedProcessorAffinity(const ScopedProcessorAffinity&) = delete;
  ScopedProcessorAffinity& operator=(const ScopedProcessorAffinity&) = delete;

  bool applied() const { return applied_; }

 private:
  std::vector<int> previous_;
  bool applied_ = false;
};

}  // namespace testing_support

#endif  // TESTING_PROCESSOR_AFFINITY_H_
