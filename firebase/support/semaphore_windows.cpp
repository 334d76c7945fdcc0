#include "firebase/support/semaphore.h"
#include "firebase/support/windows_support.h"

namespace firebase {

void Semaphore::Create(long initial_count) {
  handle_ = CreateSemaphoreA(nullptr, initial_count, kMaxCount, nullptr);
}

void Semaphore::Destroy() { ScopedHandle closed(handle_); }

void Semaphore::Post() { ReleaseSemaphore(handle_, 1, nullptr); }

bool Semaphore::WaitNative(int milliseconds) {
  DWORD timeout = milliseconds == kInfinite ? INFINITE : static_cast<DWORD>(milliseconds);
  return WaitForSingleObject(handle_, timeout) == WAIT_OBJECT_0;
}

}  // namespace firebase
