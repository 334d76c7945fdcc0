#include "firebase/core/callback_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "firebase/core/log.h"
#include "firebase/core/registry_mutex.h"
#include "firebase/support/semaphore.h"
#include "testing/log_capture.h"
#include "testing/min_log_level_fixture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

std::unique_ptr<Callback> Fn(std::function<void()> function) {
  return std::make_unique<CallbackStdFunction>(std::move(function));
}

// The dispatching thread stays recorded for the life of the process. These tests dispatch
// only on the test's main thread and queue from worker threads, which therefore can never be
// taken for the dispatching thread. Each test starts and must end with the module inactive.
class CallbackQueueTest : public testing_support::MinLogLevelFixture {
 protected:
  void SetUp() override {
    MinLogLevelFixture::SetUp();
    ASSERT_FALSE(IsCallbackModuleActive());
    SetMinLogLevel(kLogLevelVerbose);
  }
  void TearDown() override {
    MinLogLevelFixture::TearDown();
    EXPECT_FALSE(IsCallbackModuleActive());
  }

  // Records the calling thread as the dispatching thread, leaving the module as it was.
  static void MakeThisThreadTheDispatcher() {
    AcquireCallbackModule();
    RunPendingCallbacks();
    ReleaseCallbackModule();
  }

  // Runs `function` on a new thread and waits for it.
  static void OnWorker(const std::function<void()>& function) { std::thread(function).join(); }

  LogCapture capture_;
};

TEST_F(CallbackQueueTest, CallbacksFromWorkersRunInArrivalOrderOnTheDispatchingThread) {
  MakeThisThreadTheDispatcher();
  AcquireCallbackModule();  // As a registered app does.
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 3; ++i) {
    OnWorker([&, i] {
      QueueCallback(Fn([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      }));
    });
  }
  EXPECT_TRUE(order.empty());
  RunPendingCallbacks();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
  // Dispatch gave back the references of the three entries: one release ends the module.
  EXPECT_TRUE(IsCallbackModuleActive());
  ReleaseCallbackModule();
  EXPECT_FALSE(IsCallbackModuleActive());
  EXPECT_TRUE(capture_.entries().empty());
}

TEST_F(CallbackQueueTest, CallbacksQueuedConcurrentlyAllRunOnceInEachThreadsOrder) {
  constexpr int kWorkers = 4;
  constexpr int kPerWorker = 200;
  MakeThisThreadTheDispatcher();
  const std::thread::id dispatcher = std::this_thread::get_id();
  // Touched only by callbacks, which all run on this thread.
  std::vector<int> next(kWorkers, 0);
  int out_of_order = 0;
  int wrong_thread = 0;
  std::atomic<int> workers_done{0};
  std::vector<std::thread> workers;
  workers.reserve(kWorkers);
  for (int worker = 0; worker < kWorkers; ++worker) {
    workers.emplace_back([&, worker] {
      for (int i = 0; i < kPerWorker; ++i) {
        QueueCallback(Fn([&, worker, i] {
          if (next[worker]++ != i) ++out_of_order;
          if (std::this_thread::get_id() != dispatcher) ++wrong_thread;
        }));
      }
      ++workers_done;
    });
  }
  while (workers_done < kWorkers) {
    RunPendingCallbacks();
    std::this_thread::yield();
  }
  for (std::thread& worker : workers) worker.join();
  RunPendingCallbacks();
  EXPECT_EQ(next, std::vector<int>(kWorkers, kPerWorker));
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(wrong_thread, 0);
}

TEST_F(CallbackQueueTest, QueueCallbackAndWaitReturnsAfterTheDispatchingThreadRanIt) {
  MakeThisThreadTheDispatcher();
  bool ran = false;  // Written on this thread, read by the waiter after it wakes.
  bool ran_when_returned = false;
  std::thread::id ran_on;
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    QueueCallbackAndWait(Fn([&] {
      ran = true;
      ran_on = std::this_thread::get_id();
    }));
    ran_when_returned = ran;
    returned = true;
  });
  while (!returned) {
    RunPendingCallbacks();
    std::this_thread::yield();
  }
  waiter.join();
  EXPECT_TRUE(ran_when_returned);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(CallbackQueueTest, OnTheDispatchingThreadCallbacksRunAtOnce) {
  MakeThisThreadTheDispatcher();
  int runs = 0;
  QueueCallbackAndWait(Fn([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(QueueOrRunCallback(Fn([&] { ++runs; })), nullptr);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(IsCallbackModuleActive());

  // Elsewhere the same call queues.
  CallbackEntry* handle = nullptr;
  OnWorker([&] { handle = QueueOrRunCallback(Fn([&] { ++runs; })); });
  EXPECT_NE(handle, nullptr);
  EXPECT_EQ(runs, 2);
  RunPendingCallbacks();
  EXPECT_EQ(runs, 3);
}

TEST_F(CallbackQueueTest, CancelledCallbackIsDeletedAtOnceNeverRunsAndIsStillDispatched) {
  MakeThisThreadTheDispatcher();
  auto token = std::make_shared<int>(0);
  std::vector<std::string> ran;
  CallbackEntry* cancelled = nullptr;
  OnWorker([&] {
    cancelled = QueueCallback(Fn([&ran, token] { ran.push_back("cancelled"); }));
    QueueCallback(Fn([&ran] { ran.push_back("kept"); }));
  });
  EXPECT_EQ(token.use_count(), 2);
  CancelCallback(cancelled);
  EXPECT_EQ(token.use_count(), 1);
  RunPendingCallbacks();
  EXPECT_EQ(ran, std::vector<std::string>{"kept"});
  // Both entries' references went back: the module is inactive without further releases.
  EXPECT_FALSE(IsCallbackModuleActive());
  EXPECT_TRUE(capture_.entries().empty());
}

TEST_F(CallbackQueueTest, ReleasingTheLastReferenceDiscardsPendingCallbacksWithAWarning) {
  MakeThisThreadTheDispatcher();
  auto token = std::make_shared<int>(0);
  int runs = 0;
  OnWorker([&] {
    QueueCallback(Fn([&runs, token] { ++runs; }));
    QueueCallback(Fn([&runs, token] { ++runs; }));
  });
  ReleaseCallbackModule();
  EXPECT_TRUE(capture_.entries().empty());
  ReleaseCallbackModule();
  EXPECT_EQ(capture_.Texts(kLogLevelWarning),
            std::vector<std::string>{"Callback dispatcher shut down with 2 pending callbacks"});
  EXPECT_FALSE(IsCallbackModuleActive());
  EXPECT_EQ(token.use_count(), 1);
  RunPendingCallbacks();
  EXPECT_EQ(runs, 0);
}

// A waiter must not hang on a callback that will never run.
TEST_F(CallbackQueueTest, WaiterIsReleasedWhenItsCallbackIsDiscarded) {
  for (bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "flushed" : "last reference released");
    capture_.Clear();
    MakeThisThreadTheDispatcher();
    std::atomic<bool> ran{false};
    std::thread waiter([&] { QueueCallbackAndWait(Fn([&] { ran = true; })); });
    // The waiter's entry holds the only reference: the module is active once it is queued.
    while (!IsCallbackModuleActive()) std::this_thread::yield();
    if (flush) {
      AcquireCallbackModule();  // As the last app does, whose release flushes.
      ReleaseCallbackModule(true);
      EXPECT_TRUE(capture_.entries().empty());
    } else {
      ReleaseCallbackModule();
      EXPECT_EQ(capture_.Texts(kLogLevelWarning),
                std::vector<std::string>{"Callback dispatcher shut down with 1 pending callbacks"});
    }
    waiter.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(IsCallbackModuleActive());
  }
}

TEST_F(CallbackQueueTest, ReleasesPastZeroAreReportedAndClamped) {
  ReleaseCallbackModule();
  EXPECT_EQ(capture_.Texts(kLogLevelWarning),
            std::vector<std::string>{"Callback module already shut down"});
  capture_.Clear();

  // A flush gives back one reference more than the queued entry holds.
  OnWorker([] { QueueCallback(Fn([] {})); });
  ReleaseCallbackModule(true);
  EXPECT_EQ(capture_.Texts(kLogLevelDebug),
            std::vector<std::string>{"WARNING: Callback module ref count = -1"});
  EXPECT_FALSE(IsCallbackModuleActive());
  AcquireCallbackModule();
  ReleaseCallbackModule();
  EXPECT_EQ(capture_.entries().size(), 1u);
}

TEST_F(CallbackQueueTest, RunPendingCallbacksWhileInactiveDoesNothing) {
  RunPendingCallbacks();
  EXPECT_FALSE(IsCallbackModuleActive());
  EXPECT_TRUE(capture_.entries().empty());
}

TEST_F(CallbackQueueTest, CallbacksQueuedWhileDispatchingRunInTheSameCall) {
  MakeThisThreadTheDispatcher();
  std::vector<std::string> ran;
  OnWorker([&] {
    QueueCallback(Fn([&] {
      ran.push_back("first");
      QueueCallback(Fn([&] { ran.push_back("queued by first"); }));
    }));
  });
  RunPendingCallbacks();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "queued by first"}));
  EXPECT_FALSE(IsCallbackModuleActive());
}

// A callback that throws (an empty CallbackStdFunction always does) must give back every
// reference the dispatch held: after the matching release the module is inactive again, and
// what was queued behind the throwing callback is still there for the next dispatch.
TEST_F(CallbackQueueTest, ThrowingCallbackLeaksNoReference) {
  MakeThisThreadTheDispatcher();
  AcquireCallbackModule();
  bool later_ran = false;
  bool deleted = false;
  struct Probe : Callback {
    explicit Probe(bool* deleted) : deleted(deleted) {}
    ~Probe() override { *deleted = true; }
    void Run() override { throw std::runtime_error("callback failed"); }
    bool* deleted;
  };
  OnWorker([&] {
    QueueCallback(std::make_unique<Probe>(&deleted));
    QueueCallback(std::make_unique<CallbackStdFunction>(std::function<void()>()));
    QueueCallback(Fn([&] { later_ran = true; }));
  });
  EXPECT_THROW(RunPendingCallbacks(), std::runtime_error);
  EXPECT_TRUE(deleted) << "the throwing callback is deleted";
  EXPECT_THROW(RunPendingCallbacks(), std::bad_function_call);
  EXPECT_FALSE(later_ran);
  RunPendingCallbacks();
  EXPECT_TRUE(later_ran);
  ReleaseCallbackModule();
  EXPECT_FALSE(IsCallbackModuleActive());
}

// The app registry releases the module while holding the registry mutex; a callback that is
// running meanwhile and waits for the registry mutex must not hold anything that release needs.
TEST_F(CallbackQueueTest, ReleaseUnderTheRegistryMutexWhileARunningCallbackWaitsForIt) {
  MakeThisThreadTheDispatcher();
  AcquireCallbackModule();  // The last app's reference.
  Semaphore registry_locked(0);
  Semaphore callback_started(0);
  bool callback_got_registry = false;
  OnWorker([&] {
    QueueCallback(Fn([&] {
      callback_started.Post();
      MutexLock lock(RegistryMutex());
      callback_got_registry = true;
    }));
  });
  std::thread remover([&] {
    MutexLock lock(RegistryMutex());
    registry_locked.Post();
    callback_started.Wait();
    ReleaseCallbackModule(true);  // As the removal of the last app does.
  });
  registry_locked.Wait();
  RunPendingCallbacks();
  remover.join();
  EXPECT_TRUE(callback_got_registry);
  EXPECT_TRUE(capture_.entries().empty());
}

}  // namespace
}  // namespace firebase
