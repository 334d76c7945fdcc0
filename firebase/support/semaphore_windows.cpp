#include <windows.h>

#include "firebase/support/semaphore.h"

namespace firebase {

Semaphore::Semaphore(long initial_count)
    : handle_(CreateSemaphoreA(nullptr, initial_count, kMaxCount, nullptr)) {}

Semaphore::~Semaphore() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

void Semaphore::Post() { ReleaseSemaphore(handle_, 1, nullptr); }

void Semaphore::Wait() { WaitForSingleObject(handle_, INFINITE); }

bool Semaphore::TryWait() { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

bool Semaphore::TimedWait(int milliseconds) {
  DWORD timeout = milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds);
  return WaitForSingleObject(handle_, timeout) == WAIT_OBJECT_0;
}

}  // namespace firebase
