#ifndef TESTING_PROCESSOR_AFFINITY_H_
#define TESTING_PROCESSOR_AFFINITY_H_

// Errors: nothing throws; a set that the system refuses leaves `applied()` false.

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace testing_support {

// The processors (by number) that the calling thread may run on; empty when the system does
// not tell.
std::vector<int> AllowedProcessors();

// Keeps the calling thread and the threads it starts later (on Windows, the whole process: a
// new thread there starts on its process's set) to `processors`. False when the system refuses
// the set or it is empty.
bool SetAllowedProcessors(const std::vector<int>& processors);

// One, two and all of the processors the calling thread may use (fewer sets where there are
// fewer processors), for tests and measurements that must see code on each.
std::vector<std::vector<int>> ProcessorSets();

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

// Threads that keep processors busy for a scope, spinning until it ends: `count` of them, one
// per processor of the set they are started on. Owned by the test, on the thread that made it.
class BusyThreads {
 public:
  explicit BusyThreads(size_t count);
  ~BusyThreads();

  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace testing_support

#endif  // TESTING_PROCESSOR_AFFINITY_H_
