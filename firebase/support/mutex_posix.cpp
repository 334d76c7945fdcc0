/*
 * Implements the mutex on pthreads. In recursive mode the lock is the pthread mutex itself, held
 * from `Wait` to `Release`; otherwise that mutex only guards `available_`, which says whether the
 * lock is free. If `Create` fails, `valid_` is false: `Wait` then fails with EINVAL, while
 * `Release` and `Destroy` do nothing.
 */
#include <cerrno>

#include "firebase/support/mutex.h"

namespace firebase {

void Mutex::Create() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  if (mode_ & kModeRecursive) {
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  }
  valid_ = pthread_mutex_init(&mutex_, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  if (valid_ && !(mode_ & kModeRecursive)) {
    valid_ = pthread_cond_init(&released_, nullptr) == 0;
    // `Destroy` skips an invalid object, so the mutex is given back here.
    if (!valid_) pthread_mutex_destroy(&mutex_);
  }
}

void Mutex::Destroy() {
  if (!valid_) return;
  if (!(mode_ & kModeRecursive)) pthread_cond_destroy(&released_);
  pthread_mutex_destroy(&mutex_);
}

Mutex::WaitResult Mutex::Wait(std::error_code* error) {
  int code = valid_ ? pthread_mutex_lock(&mutex_) : EINVAL;
  if (code == 0 && !(mode_ & kModeRecursive)) {
    // A wake-up may be spurious, or another thread may have taken the lock first, so the flag is
    // tested again.
    while (!available_ && code == 0) {
      code = pthread_cond_wait(&released_, &mutex_);
    }
    if (code == 0) available_ = false;
    pthread_mutex_unlock(&mutex_);
  }
  if (code == 0) return WaitResult::kAcquired;
  *error = std::error_code(code, std::generic_category());
  return WaitResult::kFailed;
}

void Mutex::Release() {
  if (!valid_) return;
  if (mode_ & kModeRecursive) {
    pthread_mutex_unlock(&mutex_);
    return;
  }
  // Like a Win32 semaphore of maximum count 1: releasing a free mutex changes nothing.
  pthread_mutex_lock(&mutex_);
  available_ = true;
  pthread_cond_signal(&released_);
  pthread_mutex_unlock(&mutex_);
}

}  // namespace firebase
