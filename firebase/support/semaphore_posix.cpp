#include <chrono>

#include "firebase/support/semaphore.h"

namespace firebase {

void Semaphore::Create(long initial_count) { count_ = initial_count; }

void Semaphore::Destroy() {}

void Semaphore::Post() {
  // Notify while holding the lock: a waiter that owns the semaphore may destroy it as soon as
  // its wait returns, which it cannot do before this lock is released.
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == kMaxCount) return;
  ++count_;
  posted_.notify_one();
}

bool Semaphore::WaitNative(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto posted = [this] { return count_ > 0; };
  if (milliseconds == kInfinite) {
    posted_.wait(lock, posted);
  } else if (!posted_.wait_for(lock, std::chrono::milliseconds(milliseconds), posted)) {
    // wait_for measures on the steady clock, so changes of the wall clock do not matter.
    return false;
  }
  --count_;
  return true;
}

}  // namespace firebase
