// What both systems share of `Semaphore`: the argument checks. The system calls are in
// semaphore_windows.cpp and semaphore_posix.cpp.

#include "firebase/support/semaphore.h"

namespace firebase {

Semaphore::Semaphore(long initial_count) {
  Create(initial_count < 0 ? 0 : (initial_count > kMaxCount ? kMaxCount : initial_count));
}

Semaphore::~Semaphore() { Destroy(); }

void Semaphore::Wait() { static_cast<void>(WaitNative(kInfinite)); }

bool Semaphore::TryWait() { return WaitNative(0); }

bool Semaphore::TimedWait(int milliseconds) {
  return WaitNative(milliseconds < 0 ? 0 : milliseconds);
}

}  // namespace firebase
