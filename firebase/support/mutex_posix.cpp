#include <cerrno>
#include <system_error>

#include "firebase/support/failed_check.h"
#include "firebase/support/mutex.h"

namespace firebase {

Mutex::Mutex(Mode mode) : mode_(mode) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  if (mode_ & kModeRecursive) {
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  }
  valid_ = pthread_mutex_init(&mutex_, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  if (valid_ && !(mode_ & kModeRecursive)) {
    valid_ = pthread_cond_init(&released_, nullptr) == 0;
    if (!valid_) pthread_mutex_destroy(&mutex_);
  }
}

Mutex::~Mutex() {
  if (!valid_) return;
  if (!(mode_ & kModeRecursive)) pthread_cond_destroy(&released_);
  pthread_mutex_destroy(&mutex_);
}

void Mutex::Lock() {
  int error = valid_ ? pthread_mutex_lock(&mutex_) : EINVAL;
  if (error == 0 && !(mode_ & kModeRecursive)) {
    while (!available_ && error == 0) {
      error = pthread_cond_wait(&released_, &mutex_);
    }
    if (error == 0) available_ = false;
    pthread_mutex_unlock(&mutex_);
  }
  if (error == 0) return;
  ReportFailedCheck("ret == ((((DWORD )0x00000000L) ) + 0 )");
  throw std::system_error(error, std::generic_category(), "Mutex wait failed");
}

void Mutex::Unlock() {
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
