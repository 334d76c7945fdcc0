/*
 * Implements the mutex on one Win32 handle, a mutex object in recursive mode and a semaphore
 * otherwise, and turns the outcome of a wait into a `WaitResult`.
 */
#include "base/windows_support.h"
#include "firebase/support/mutex.h"

namespace firebase {

void Mutex::Create() {
  if (mode_ & kModeRecursive) {
    handle_ = CreateMutexA(nullptr, FALSE, nullptr);
  } else {
    // Starts free with a maximum of 1, so an extra release fails and leaves the count at 1.
    handle_ = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  }
}

void Mutex::Destroy() { base::ScopedHandle closed(handle_); }

Mutex::WaitResult Mutex::Wait(std::error_code* error) {
  DWORD ret = WaitForSingleObject(handle_, INFINITE);
  if (ret == WAIT_OBJECT_0) return WaitResult::kAcquired;
  if (ret == WAIT_ABANDONED) return WaitResult::kAbandoned;
  *error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
  return WaitResult::kFailed;
}

void Mutex::Release() {
  if (mode_ & kModeRecursive) {
    ReleaseMutex(handle_);
  } else {
    ReleaseSemaphore(handle_, 1, nullptr);
  }
}

}  // namespace firebase
