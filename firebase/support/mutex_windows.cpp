#include <windows.h>

#include <system_error>

#include "firebase/support/failed_check.h"
#include "firebase/support/mutex.h"

namespace firebase {

Mutex::Mutex(Mode mode) : handle_(nullptr), mode_(mode) {
  if (mode_ & kModeRecursive) {
    handle_ = CreateMutexA(nullptr, FALSE, nullptr);
  } else {
    handle_ = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  }
}

Mutex::~Mutex() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

void Mutex::Lock() {
  DWORD ret = WaitForSingleObject(handle_, INFINITE);
  if (ret == WAIT_OBJECT_0) return;
  DWORD error = GetLastError();
  ReportFailedCheck("ret == ((((DWORD )0x00000000L) ) + 0 )");
  // An abandoned mutex has been handed to this thread: it holds the lock now.
  if (ret == WAIT_ABANDONED) return;
  throw std::system_error(static_cast<int>(error), std::system_category(), "Mutex wait failed");
}

void Mutex::Unlock() {
  if (mode_ & kModeRecursive) {
    ReleaseMutex(handle_);
  } else {
    ReleaseSemaphore(handle_, 1, nullptr);
  }
}

}  // namespace firebase
