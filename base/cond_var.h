#ifndef BASE_COND_VAR_H_
#define BASE_COND_VAR_H_

// Errors: waiting may raise std::system_error, as std::condition_variable's does; nothing else
// fails.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/lock.h"
#include "base/thread_annotations.h"

namespace base {

// A condition variable over a `base::Lock`: a thread that holds the lock waits for another to
// change what the lock guards and say so. `Wait` gives the lock up while it sleeps and holds it
// again when it returns, so the analysis sees the lock held throughout. Wake-ups may come
// without a `Signal`: wait in a loop on the condition itself. Owned beside the lock and the
// state it waits on; any thread may signal, with or without the lock.
//
//   base::Lock lock_;
//   base::CondVar changed_;
//   bool done_ GUARDED_BY(lock_) = false;
//   void AwaitDone() { base::AutoLock hold(lock_); while (!done_) changed_.Wait(lock_); }
//   void Finish() { base::AutoLock hold(lock_); done_ = true; changed_.SignalAll(); }
class CondVar {
 public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  // Gives `lock` up until woken, then takes it again.
  void Wait(Lock& lock) REQUIRES(lock) {
    std::unique_lock<std::mutex> held(lock.mutex_, std::adopt_lock);
    changed_.wait(held);
    held.release();
  }

  // The same, waking at `deadline` at the latest. False once the deadline has passed.
  template <typename Clock, typename Duration>
  bool WaitUntil(Lock& lock, const std::chrono::time_point<Clock, Duration>& deadline)
      REQUIRES(lock) {
    std::unique_lock<std::mutex> held(lock.mutex_, std::adopt_lock);
    const std::cv_status status = changed_.wait_until(held, deadline);
    held.release();
    return status == std::cv_status::no_timeout;
  }

  // Wakes one waiting thread, or every one.
  void Signal() { changed_.notify_one(); }
  void SignalAll() { changed_.notify_all(); }

 private:
  std::condition_variable changed_;
};

}  // namespace base

#endif  // BASE_COND_VAR_H_
