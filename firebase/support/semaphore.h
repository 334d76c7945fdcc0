#ifndef FIREBASE_SUPPORT_SEMAPHORE_H_
#define FIREBASE_SUPPORT_SEMAPHORE_H_

// Errors: system failures and misuse raise std::system_error; results that report failure
// are [[nodiscard]].

#if !defined(_WIN32)
#include <condition_variable>
#include <mutex>
#endif

namespace firebase {

// A counting semaphore for hand-offs between threads (maximum count 0x7fffffff). Owned by
// whoever waits; held through a shared pointer when the poster may outlive the waiter.
class Semaphore {
 public:
  static constexpr long kMaxCount = 0x7fffffff;

  explicit Semaphore(long initial_count = 0);
  ~Semaphore();

  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Raises the count by one; at the maximum count nothing changes.
  void Post();
  // Takes one count, waiting as long as it takes.
  void Wait();
  // Takes one count when one is there, without waiting.
  [[nodiscard]] bool TryWait();
  // Takes one count, waiting at most `milliseconds` (a relative time on a monotonic clock; a
  // negative time is no wait).
  [[nodiscard]] bool TimedWait(int milliseconds);

 private:
  // System calls, in semaphore_windows.cpp / semaphore_posix.cpp, with checked arguments.
  void Create(long initial_count);
  void Destroy();
  bool WaitNative(int milliseconds);  // kInfinite: no time limit.
  static constexpr int kInfinite = -1;

#if defined(_WIN32)
  void* handle_ = nullptr;  // HANDLE of a Win32 semaphore.
#else
  std::mutex mutex_;
  std::condition_variable posted_;
  long count_ = 0;  // Guarded by `mutex_`.
#endif
};

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_SEMAPHORE_H_
