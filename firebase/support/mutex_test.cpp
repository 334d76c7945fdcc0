#include "firebase/support/mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace firebase {
namespace {

using std::chrono::milliseconds;

// Long enough for a thread that could take the mutex to have taken it.
constexpr milliseconds kBlocked(100);
// Generous: how long a thread let in may take to get there on a loaded machine.
constexpr milliseconds kLetIn(10000);

// A second thread that takes the mutex, says so, and gives it back at once: whether the mutex
// keeps it out is whether it has said so.
class LockProbe {
 public:
  explicit LockProbe(Mutex& mutex)
      : mutex_(mutex), thread_([this] {
          mutex_.Lock();
          acquired_.set_value();
          mutex_.Unlock();
        }) {}
  ~LockProbe() {
    // A probe still kept out is let in, so that a failed test ends instead of hanging.
    if (!AcquiredWithin(milliseconds(0))) mutex_.Unlock();
    thread_.join();
  }

  bool AcquiredWithin(milliseconds wait) {
    return acquired_future_.wait_for(wait) == std::future_status::ready;
  }

 private:
  Mutex& mutex_;
  std::promise<void> acquired_;
  std::shared_future<void> acquired_future_ = acquired_.get_future().share();
  std::thread thread_;  // Last: it starts with the fields above in place.
};

TEST(MutexTest, HeldMutexKeepsOtherThreadsOutUntilUnlocked) {
  for (Mutex::Mode mode : {Mutex::kModeRecursive, Mutex::kModeNonRecursive}) {
    SCOPED_TRACE(mode);
    Mutex mutex(mode);
    mutex.Lock();
    LockProbe probe(mutex);
    EXPECT_FALSE(probe.AcquiredWithin(kBlocked));
    mutex.Unlock();
    EXPECT_TRUE(probe.AcquiredWithin(kLetIn));
  }
}

TEST(MutexTest, RecursiveMutexIsFreeAfterAsManyUnlocksAsLocks) {
  Mutex mutex(Mutex::kModeRecursive);
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();
  LockProbe probe(mutex);
  EXPECT_FALSE(probe.AcquiredWithin(kBlocked)) << "still held once by the first thread";
  mutex.Unlock();
  EXPECT_TRUE(probe.AcquiredWithin(kLetIn));
}

TEST(MutexTest, NonRecursiveMutexCanBeUnlockedByAnotherThread) {
  Mutex mutex(Mutex::kModeNonRecursive);
  mutex.Lock();
  LockProbe probe(mutex);
  EXPECT_FALSE(probe.AcquiredWithin(kBlocked));
  std::thread([&] { mutex.Unlock(); }).join();
  EXPECT_TRUE(probe.AcquiredWithin(kLetIn)) << "the other thread's unlock had no effect";
}

TEST(MutexTest, ExtraUnlockOfNonRecursiveMutexDoesNotLetTwoHoldersIn) {
  Mutex mutex(Mutex::kModeNonRecursive);
  mutex.Unlock();  // Already free: a binary semaphore stays at one.
  mutex.Lock();
  LockProbe probe(mutex);
  EXPECT_FALSE(probe.AcquiredWithin(kBlocked));
  mutex.Unlock();
  EXPECT_TRUE(probe.AcquiredWithin(kLetIn));
}

TEST(MutexTest, GuardsACounterAcrossThreads) {
  for (Mutex::Mode mode : {Mutex::kModeRecursive, Mutex::kModeNonRecursive}) {
    Mutex mutex(mode);
    long counter = 0;
    auto work = [&] {
      for (int i = 0; i < 5000; ++i) {
        MutexLock lock(mutex);
        ++counter;
      }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 10000) << "mode " << mode;
  }
}

// Log readers match on this text as it has always been printed; it must not change.
TEST(MutexTest, WaitFailureCheckTextIsUnchanged) {
  EXPECT_STREQ(Mutex::kWaitFailedCheck, "ret == ((((DWORD )0x00000000L) ) + 0 )");
}

}  // namespace
}  // namespace firebase
