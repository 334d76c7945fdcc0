#ifndef FIREBASE_SUPPORT_MUTEX_H_
#define FIREBASE_SUPPORT_MUTEX_H_

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include <system_error>

#include "base/lock.h"
#include "base/thread_annotations.h"

namespace firebase {

// Mutual exclusion for every lock of the runtime, in a recursive flavour (the owning thread
// may lock again) and a non-recursive one (a binary semaphore: any thread may unlock it).
// Embedded by value in its owner; neither copyable nor movable.
//
// When a wait fails, `Lock` reports it as a failed check (a logged assertion once the runtime
// has installed its log hook; see log_hook.h). If the log sink lets the process go on, `Lock`
// then raises `std::system_error` instead of returning, so no caller ever runs as if it held a
// lock it does not hold. (On Windows an abandoned mutex is the one exception: the wait grants
// ownership, so `Lock` returns holding it after the report.)
//
// Errors: system failures raise `std::system_error` after the failed-check report.
// Hold it through `MutexLock`; the bare `Lock`/`Unlock` pair is for the lock classes only.
class CAPABILITY("mutex") Mutex {
 public:
  enum Mode {
    kModeNonRecursive = 0,
    kModeRecursive = 1,
  };

  explicit Mutex(Mode mode = kModeRecursive);
  ~Mutex();

  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE();
  void Unlock() RELEASE();

  // The text of the failed check that a failed wait reports. Kept byte for byte as the
  // runtime has always printed it (log readers and crash triage match on it), although the
  // expression it shows is the Win32 form on every platform.
  static constexpr const char* kWaitFailedCheck = "ret == ((((DWORD )0x00000000L) ) + 0 )";

 private:
  enum class WaitResult { kAcquired, kAbandoned, kFailed };

  // System calls, in mutex_windows.cpp / mutex_posix.cpp. `Wait` sets `error` when it fails.
  void Create();
  void Destroy();
  WaitResult Wait(std::error_code* error);
  void Release();

#if defined(_WIN32)
  void* handle_ = nullptr;  // HANDLE of a Win32 mutex (recursive) or semaphore (non-recursive).
#else
  // Recursive mode uses `mutex_` alone; non-recursive mode is a binary semaphore made of
  // `mutex_`, `released_` and `available_`, so that it is not bound to a thread.
  pthread_mutex_t mutex_;
  pthread_cond_t released_;
  bool available_ = true;
  bool valid_ = false;
#endif
  int mode_;
};

// Holds a `Mutex` for the length of a scope: the one way the runtime takes a lock.
using MutexLock = base::AutoLock<Mutex>;

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_MUTEX_H_
