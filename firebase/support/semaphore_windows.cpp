/*
 * Maps `Semaphore` onto a Win32 semaphore object, so the count lives in the kernel and no lock is
 * needed here.
 */
#include "base/windows_support.h"
#include "firebase/support/semaphore.h"

namespace firebase {

void Semaphore::Create(long initial_count) {
  handle_ = CreateSemaphoreA(nullptr, initial_count, kMaxCount, nullptr);
}

void Semaphore::Destroy() { base::ScopedHandle closed(handle_); }

// At the maximum count ReleaseSemaphore fails and leaves the count as it was.
void Semaphore::Post() { ReleaseSemaphore(handle_, 1, nullptr); }

bool Semaphore::WaitNative(int milliseconds) {
  DWORD timeout = milliseconds == kInfinite ? INFINITE : static_cast<DWORD>(milliseconds);
  return WaitForSingleObject(handle_, timeout) == WAIT_OBJECT_0;
}

}  // namespace firebase
