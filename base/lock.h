#ifndef BASE_LOCK_H_
#define BASE_LOCK_H_

// Errors: taking the lock may raise std::system_error, as std::mutex's does; nothing else fails.

#include <mutex>

#include "base/thread_annotations.h"

namespace base {

class CondVar;

// A standard mutex that clang's thread-safety analysis knows as a lock, so that the members it
// guards can say so (GUARDED_BY) and every unguarded use is a compile error in the clang build.
// For code that takes no part in the runtime's own `Mutex` (the embedding, the client wrapper),
// and for state that a thread waits on with a `CondVar` (cond_var.h); owned by whoever holds
// the state it guards. `AutoLock` holds one, or any lock with `Lock` and
// `Unlock`, for a scope.
//
//   base::Lock lock_;
//   int count_ GUARDED_BY(lock_) = 0;
//   void Add() { base::AutoLock hold(lock_); ++count_; }
template <typename StandardMutex>
class CAPABILITY("mutex") BasicLock {
 public:
  BasicLock() = default;
  BasicLock(const BasicLock&) = delete;
  BasicLock& operator=(const BasicLock&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

 private:
  // Waits give the standard mutex up and take it again.
  friend class CondVar;

  StandardMutex mutex_;
};

using Lock = BasicLock<std::mutex>;
// One that the thread holding it may take again (every Lock needs its Unlock).
using RecursiveLock = BasicLock<std::recursive_mutex>;

// Holds a lock from construction to the end of the scope.
template <typename LockType>
class SCOPED_CAPABILITY AutoLock {
 public:
  explicit AutoLock(LockType& lock) ACQUIRE(lock) : lock_(lock) { lock_.Lock(); }
  ~AutoLock() RELEASE() { lock_.Unlock(); }

  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  LockType& lock_;
};

}  // namespace base

#endif  // BASE_LOCK_H_
