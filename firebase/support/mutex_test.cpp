#include "firebase/support/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace firebase {
namespace {

using std::chrono::milliseconds;

TEST(MutexTest, RecursiveMutexIsFreeAfterAsManyUnlocksAsLocks) {
  Mutex mutex(Mutex::kModeRecursive);
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();

  std::atomic<bool> acquired{false};
  std::thread other([&] {
    mutex.Lock();
    acquired = true;
    mutex.Unlock();
  });
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(acquired) << "still held once by the first thread";
  mutex.Unlock();
  other.join();
  EXPECT_TRUE(acquired);
}

TEST(MutexTest, NonRecursiveMutexCanBeUnlockedByAnotherThread) {
  Mutex mutex(Mutex::kModeNonRecursive);
  mutex.Lock();
  std::thread other([&] { mutex.Unlock(); });
  other.join();
  mutex.Lock();  // Would wait forever if the other thread's unlock had no effect.
  mutex.Unlock();
}

TEST(MutexTest, NonRecursiveMutexExcludesItsHolder) {
  Mutex mutex(Mutex::kModeNonRecursive);
  mutex.Lock();
  std::atomic<bool> acquired{false};
  std::thread other([&] {
    mutex.Lock();
    acquired = true;
  });
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(acquired);
  mutex.Unlock();
  other.join();
  EXPECT_TRUE(acquired);
  mutex.Unlock();
}

TEST(MutexTest, ExtraUnlockOfNonRecursiveMutexDoesNotLetTwoHoldersIn) {
  Mutex mutex(Mutex::kModeNonRecursive);
  mutex.Unlock();  // Already free: a binary semaphore stays at one.
  mutex.Lock();
  std::atomic<bool> acquired{false};
  std::thread other([&] {
    mutex.Lock();
    acquired = true;
  });
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(acquired);
  mutex.Unlock();
  other.join();
  mutex.Unlock();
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

}  // namespace
}  // namespace firebase

namespace firebase {
namespace {

// Log readers match on this text as it has always been printed; it must not change.
TEST(MutexTest, WaitFailureCheckTextIsUnchanged) {
  EXPECT_STREQ(Mutex::kWaitFailedCheck, "ret == ((((DWORD )0x00000000L) ) + 0 )");
}

}  // namespace
}  // namespace firebase
