/*
 * Checks the counting, time limits and thread hand-offs of `Semaphore` against the real clock.
 * Lower bounds on elapsed time sit a little under the requested wait and upper bounds far above
 * the expected one, so timer granularity or a loaded machine does not fail a test. A helper thread
 * is joined before its test or round ends.
 */
#include "firebase/support/semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace firebase {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(SemaphoreTest, TryWaitTakesEachCountOnce) {
  Semaphore semaphore(3);
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_TRUE(semaphore.TryWait());
  // The three initial counts are used up, so a fourth take fails at once.
  EXPECT_FALSE(semaphore.TryWait());
  semaphore.Post();
  EXPECT_TRUE(semaphore.TryWait());
}

TEST(SemaphoreTest, TimedWaitWithoutPostTimesOut) {
  Semaphore semaphore(0);
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(semaphore.TimedWait(300));
  auto waited = Clock::now() - start;
  EXPECT_GE(waited, milliseconds(250));
  EXPECT_LT(waited, milliseconds(5000));
}

TEST(SemaphoreTest, TimedWaitReturnsAtOnceAfterPost) {
  Semaphore semaphore(0);
  semaphore.Post();
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(semaphore.TimedWait(10000));
  EXPECT_LT(Clock::now() - start, milliseconds(5000));
}

TEST(SemaphoreTest, PostDuringTimedWaitWakesTheWaiter) {
  Semaphore semaphore(0);
  std::thread poster([&] {
    std::this_thread::sleep_for(milliseconds(100));
    semaphore.Post();
  });
  Clock::time_point start = Clock::now();
  // The post comes after about 100 ms; returning well before 20 s shows that it, not the time
  // limit, ended the wait.
  EXPECT_TRUE(semaphore.TimedWait(20000));
  EXPECT_LT(Clock::now() - start, milliseconds(10000));
  poster.join();
}

TEST(SemaphoreTest, WaitHandsOffBetweenThreads) {
  Semaphore ready(0), done(0);
  int shared = 0;
  std::thread worker([&] {
    ready.Wait();
    // A plain int suffices: the post and wait on `done` order this write before the read.
    shared = 42;
    done.Post();
  });
  ready.Post();
  done.Wait();
  EXPECT_EQ(shared, 42);
  worker.join();
}

TEST(SemaphoreTest, WaiterMayDestroyTheSemaphoreAsSoonAsItsWaitReturns) {
  // Run under ThreadSanitizer this catches a Post that still touches the semaphore after
  // handing over its count.
  for (int round = 0; round < 200; ++round) {
    auto* semaphore = new Semaphore(0);
    std::thread poster([semaphore] { semaphore->Post(); });
    semaphore->Wait();
    // Deleted before the join on purpose: the poster may still be on its way out of Post.
    delete semaphore;
    poster.join();
  }
}

}  // namespace
}  // namespace firebase
