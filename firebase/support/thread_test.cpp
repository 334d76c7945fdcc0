/*
 * Tests a Thread through running, joining, detaching, moving and misuse. The routines are plain
 * functions that reach a test's state through their void pointer, so tests that share local state
 * with a thread join it before that state goes away.
 */
#include "firebase/support/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "firebase/support/semaphore.h"

namespace firebase {
namespace {

void Increment(void* argument) { ++*static_cast<std::atomic<int>*>(argument); }

TEST(ThreadTest, RunsTheRoutineWithItsArgument) {
  std::atomic<int> counter{0};
  Thread thread(&Increment, &counter);
  EXPECT_TRUE(thread.Joinable());
  thread.Join();
  EXPECT_FALSE(thread.Joinable());
  EXPECT_EQ(counter, 1);
}

TEST(ThreadTest, JoinOfAnEndedThreadReturnsAndASecondJoinIsAUsageError) {
  std::atomic<int> counter{0};
  Thread thread(&Increment, &counter);
  while (counter == 0) std::this_thread::yield();
  // The count shows that the routine has done its work, so this Join meets a thread that has ended
  // or is about to.
  thread.Join();
  try {
    thread.Join();
    FAIL() << "second Join did not raise";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::invalid_argument);
  }
}

TEST(ThreadTest, UsageErrorsOfAnEmptyThread) {
  Thread thread;
  EXPECT_FALSE(thread.Joinable());
  EXPECT_THROW(thread.Join(), std::system_error);
  EXPECT_THROW(thread.Detach(), std::system_error);
}

struct SelfJoin {
  Thread* thread = nullptr;
  Semaphore started{0};
  Semaphore go{0};
  std::error_code code;
};

void JoinSelf(void* argument) {
  auto* state = static_cast<SelfJoin*>(argument);
  state->started.Post();
  state->go.Wait();
  try {
    state->thread->Join();
  } catch (const std::system_error& error) {
    state->code = error.code();
  }
}

TEST(ThreadTest, JoinFromItsOwnThreadIsAUsageError) {
  SelfJoin state;
  Thread thread(&JoinSelf, &state);
  // The thread may already be running, but JoinSelf reads this pointer only after `go` is posted,
  // so the write comes first.
  state.thread = &thread;
  state.started.Wait();
  state.go.Post();
  // The routine's own Join raised; this Join waits for the routine to end.
  thread.Join();
  EXPECT_EQ(state.code, std::errc::resource_deadlock_would_occur);
}

TEST(ThreadTest, MovingHandsOverTheThread) {
  std::atomic<int> counter{0};
  Thread first(&Increment, &counter);
  Thread second(std::move(first));
  EXPECT_FALSE(first.Joinable());
  EXPECT_TRUE(second.Joinable());
  Thread third;
  third = std::move(second);
  // Ownership went from first to second to third, so joining third is what makes the count final.
  third.Join();
  EXPECT_EQ(counter, 1);
}

void WaitFor(void* argument) { static_cast<Semaphore*>(argument)->Wait(); }

TEST(ThreadTest, DetachLeavesTheThreadRunningUnowned) {
  static Semaphore release(0);  // Outlives the detached thread.
  Thread thread(&WaitFor, &release);
  thread.Detach();
  EXPECT_FALSE(thread.Joinable());
  // Lets the detached thread finish. Nothing waits for it, so it may still be running when the
  // test returns.
  release.Post();
}

}  // namespace
}  // namespace firebase
