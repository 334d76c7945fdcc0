#include <chrono>

#include "firebase/support/semaphore.h"

namespace firebase {

Semaphore::Semaphore(long initial_count)
    : count_(initial_count < 0 ? 0 : (initial_count > kMaxCount ? kMaxCount : initial_count)) {}

Semaphore::~Semaphore() = default;

void Semaphore::Post() {
  // Notify while holding the lock: a waiter that owns the semaphore may destroy it as soon as
  // its wait returns, which it cannot do before this lock is released.
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == kMaxCount) return;
  ++count_;
  posted_.notify_one();
}

void Semaphore::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  posted_.wait(lock, [this] { return count_ > 0; });
  --count_;
}

bool Semaphore::TryWait() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0) return false;
  --count_;
  return true;
}

bool Semaphore::TimedWait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // wait_for measures on the steady clock, so changes of the wall clock do not matter.
  if (!posted_.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                        [this] { return count_ > 0; })) {
    return false;
  }
  --count_;
  return true;
}

}  // namespace firebase
