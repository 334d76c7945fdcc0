// What both systems share of `Mutex`: the handling of a failed wait. The system calls are in
// mutex_windows.cpp and mutex_posix.cpp.

#include "firebase/support/mutex.h"

#include "firebase/support/log_hook.h"

namespace firebase {

Mutex::Mutex(Mode mode) : mode_(mode) { Create(); }

Mutex::~Mutex() { Destroy(); }

void Mutex::Lock() {
  std::error_code error;
  WaitResult result = Wait(&error);
  if (result == WaitResult::kAcquired) return;
  ReportFailedCheck(kWaitFailedCheck);
  // An abandoned Win32 mutex has been handed to this thread: it holds the lock now.
  if (result == WaitResult::kAbandoned) return;
  throw std::system_error(error, "Mutex wait failed");
}

void Mutex::Unlock() { Release(); }

}  // namespace firebase
