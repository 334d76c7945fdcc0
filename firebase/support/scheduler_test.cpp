#include "firebase/support/scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "firebase/support/semaphore.h"
#include "testing/processor_affinity.h"
#include "testing/thread_count.h"

namespace firebase {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough for any loaded machine; a test that meets it has failed.
constexpr int kPatienceMs = 20000;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// The order in which callbacks ran, written from the worker and read by the test.
class RunLog {
 public:
  std::function<void()> Recorder(std::string name) {
    return [this, name = std::move(name)] { Add(name); };
  }
  void Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.push_back(name);
  }
  std::vector<std::string> names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

// Schedules a request that posts a semaphore and waits for it: every request due before it
// has been dealt with once this returns.
bool RunMarker(Scheduler& scheduler, uint64_t delay_ms = 0) {
  auto done = std::make_shared<Semaphore>(0);
  scheduler.Schedule([done] { done->Post(); }, delay_ms);
  return done->TimedWait(kPatienceMs);
}

// Counts its own destruction, to see that a dropped request's callback is freed.
class CountedCallback : public Callback {
 public:
  CountedCallback(std::atomic<int>* runs, std::atomic<int>* destroyed)
      : runs_(runs), destroyed_(destroyed) {}
  ~CountedCallback() override { ++*destroyed_; }
  void Run() override { ++*runs_; }

 private:
  std::atomic<int>* runs_;
  std::atomic<int>* destroyed_;
};

TEST(SchedulerTest, RequestsRunByDueTimeThenBySchedulingOrder) {
  RunLog log;
  Scheduler scheduler;
  scheduler.Schedule(log.Recorder("later"), 50);
  scheduler.Schedule(log.Recorder("first"));
  scheduler.Schedule(log.Recorder("second"));
  ASSERT_TRUE(RunMarker(scheduler, 100));
  EXPECT_EQ(log.names(), (std::vector<std::string>{"first", "second", "later"}));
}

TEST(SchedulerTest, OneShotRequestThatRanCannotBeCancelled) {
  Scheduler scheduler;
  RequestTicket ticket = scheduler.Schedule([] {});
  ASSERT_TRUE(RunMarker(scheduler));
  EXPECT_TRUE(ticket.HasRun());
  EXPECT_FALSE(ticket.IsCancelled());
  EXPECT_FALSE(ticket.Cancel());
  EXPECT_FALSE(ticket.IsCancelled());
}

TEST(SchedulerTest, RequestCancelledBeforeItsDueTimeNeverRuns) {
  RunLog log;
  Scheduler scheduler;
  RequestTicket ticket = scheduler.Schedule(log.Recorder("cancelled"), 100);
  EXPECT_TRUE(ticket.Cancel());
  EXPECT_FALSE(ticket.Cancel());
  ASSERT_TRUE(RunMarker(scheduler, 200));
  EXPECT_TRUE(log.names().empty());
  EXPECT_TRUE(ticket.IsCancelled());
  EXPECT_FALSE(ticket.HasRun());
}

TEST(SchedulerTest, RepeatingRequestKeepsItsIntervalFromEachStartUntilCancelled) {
  constexpr int kRuns = 5;
  std::mutex mutex;
  std::vector<Clock::time_point> starts;
  auto enough = std::make_shared<Semaphore>(0);
  Scheduler scheduler;
  RequestTicket ticket = scheduler.Schedule(
      [&] {
        {
          std::lock_guard<std::mutex> lock(mutex);
          starts.push_back(Clock::now());
          if (starts.size() == kRuns) enough->Post();
        }
        // Longer than half the interval: measured from the end, runs would be 180 ms apart.
        std::this_thread::sleep_for(milliseconds(80));
      },
      0, 100);
  ASSERT_TRUE(enough->TimedWait(kPatienceMs));
  EXPECT_TRUE(ticket.Cancel()) << "a repeating request can be cancelled after it has run";
  EXPECT_TRUE(ticket.HasRun());
  EXPECT_TRUE(ticket.IsCancelled());

  auto copy_starts = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return starts;
  };
  const std::vector<Clock::time_point> seen = copy_starts();
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i] - seen[i - 1], milliseconds(95)) << "run " << i;
  }
  auto average = (seen[kRuns - 1] - seen[0]) / (kRuns - 1);
  EXPECT_LT(average, milliseconds(160));
  // Cancel waited for any run under way, so nothing runs after it.
  ASSERT_TRUE(RunMarker(scheduler, 300));
  EXPECT_EQ(copy_starts().size(), seen.size());
}

TEST(SchedulerTest, CancelWaitsForTheRunningCallback) {
  auto started = std::make_shared<Semaphore>(0);
  std::atomic<bool> finished{false};
  Scheduler scheduler;
  RequestTicket ticket = scheduler.Schedule(
      [&] {
        started->Post();
        std::this_thread::sleep_for(milliseconds(100));
        finished = true;
      },
      0, 60000);
  ASSERT_TRUE(started->TimedWait(kPatienceMs));
  EXPECT_TRUE(ticket.Cancel());
  EXPECT_TRUE(finished);
}

// A repeating request whose callback outlasts its interval is due again the moment a run
// ends, so the worker runs it again at once. A cancel from another thread must still get in
// as soon as the running callback returns, on one processor or many, idle or all busy.
TEST(SchedulerTest, CancelOfARequestDueAgainAtOnceReturnsWhenTheRunningCallbackEnds) {
  constexpr int kRounds = 4;
  constexpr int kRunMs = 250;
  constexpr uint64_t kIntervalMs = 20;
  // Fifty runs long: a cancel that meets it is not coming back.
  constexpr int kCancelPatienceMs = 50 * kRunMs;
  const std::vector<std::vector<int>> sets = testing_support::ProcessorSets();
  ASSERT_FALSE(sets.empty());
  for (const std::vector<int>& processors : sets) {
    for (const bool busy : {false, true}) {
      SCOPED_TRACE(std::to_string(processors.size()) + " processors" + (busy ? ", busy" : ""));
      const testing_support::ScopedProcessorAffinity pinned(processors);
      ASSERT_TRUE(pinned.applied());
      const testing_support::BusyThreads busy_threads(busy ? processors.size() : 0);
      for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::atomic<int> starts{0};
        std::atomic<int> ends{0};
        auto started = std::make_shared<Semaphore>(0);
        Scheduler scheduler;
        RequestTicket ticket = scheduler.Schedule(
            [&] {
              ++starts;
              started->Post();
              std::this_thread::sleep_for(milliseconds(kRunMs));
              ++ends;
            },
            0, kIntervalMs);
        ASSERT_TRUE(started->TimedWait(kPatienceMs));
        // At a different moment of the run each round, well before its end.
        std::this_thread::sleep_for(milliseconds(round * 47 % 150));

        auto returned = std::make_shared<Semaphore>(0);
        bool cancelled = false;
        int starts_before = 0;
        int starts_after = 0;
        int ends_after = 0;
        std::thread canceller([&] {
          starts_before = starts;
          cancelled = ticket.Cancel();
          starts_after = starts;
          ends_after = ends;
          returned->Post();
        });
        const bool in_time = returned->TimedWait(kCancelPatienceMs);
        // A worker that stops running the request lets a stuck cancel through, so that the
        // test can end and report.
        if (!in_time) scheduler.Shutdown();
        canceller.join();
        ASSERT_TRUE(in_time) << "Cancel had not returned " << kCancelPatienceMs
                             << " ms later, with runs of " << kRunMs << " ms";
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(starts_after, starts_before)
            << "Cancel waited through " << starts_after - starts_before << " more runs";
        EXPECT_EQ(ends_after, starts_after) << "Cancel returned while the callback ran";
        // Later runs would have been due at once.
        ASSERT_TRUE(RunMarker(scheduler, 2 * kIntervalMs));
        EXPECT_EQ(starts.load(), starts_after) << "the request ran after Cancel returned";
      }
    }
  }
}

TEST(SchedulerTest, CallbackMayScheduleOnItsOwnScheduler) {
  auto done = std::make_shared<Semaphore>(0);
  Scheduler scheduler;
  scheduler.Schedule([&scheduler, done] { scheduler.Schedule([done] { done->Post(); }); });
  EXPECT_TRUE(done->TimedWait(kPatienceMs));
}

TEST(SchedulerTest, LargestDelaysNeitherWrapAroundNorRepeat) {
  RunLog log;
  Scheduler scheduler;
  // A due time that wrapped around would put this first.
  scheduler.Schedule(log.Recorder("never"), kNever);
  scheduler.Schedule(log.Recorder("never"), kNever - 1, kNever);
  // Runs once; a next due time that wrapped around would make it run again at once.
  scheduler.Schedule(log.Recorder("once"), 0, kNever);
  ASSERT_TRUE(RunMarker(scheduler, 100));
  EXPECT_EQ(log.names(), std::vector<std::string>{"once"});
}

TEST(SchedulerTest, DestroyingWithARequestDueLaterReturnsPromptlyWithoutRunningIt) {
  std::atomic<int> runs{0}, destroyed{0};
  auto scheduler = std::make_unique<Scheduler>();
  scheduler->Schedule(std::make_unique<CountedCallback>(&runs, &destroyed), 10000);
  ASSERT_TRUE(RunMarker(*scheduler));  // The worker is up and asleep until the late request.
  Clock::time_point start = Clock::now();
  scheduler.reset();
  EXPECT_LT(Clock::now() - start, milliseconds(2000));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(SchedulerTest, ShutdownRunsWhatIsDueAndDropsTheRest) {
  RunLog log;
  auto started = std::make_shared<Semaphore>(0);
  auto gate = std::make_shared<Semaphore>(0);
  Scheduler scheduler;
  scheduler.Schedule([started, gate] {
    started->Post();
    gate->Wait();
  });
  ASSERT_TRUE(started->TimedWait(kPatienceMs));
  scheduler.Schedule(log.Recorder("a"));
  scheduler.Schedule(log.Recorder("b"));
  scheduler.Schedule(log.Recorder("late"), 10000);
  // The worker is busy, so the shutdown begins before it looks at the queue again; the gate
  // opens a little later (and the result is the same if it opened first).
  std::thread opener([gate] {
    std::this_thread::sleep_for(milliseconds(50));
    gate->Post();
  });
  Clock::time_point start = Clock::now();
  scheduler.Shutdown();
  EXPECT_LT(Clock::now() - start, milliseconds(5000));
  opener.join();
  EXPECT_EQ(log.names(), (std::vector<std::string>{"a", "b"}));
  scheduler.Shutdown();  // Again: nothing happens.
}

// The worker may start, or wake, around a clock tick while the request is being queued; the
// request is due at once all the same and must run before the worker ends.
TEST(SchedulerTest, RequestDueWhenDestructionBeginsAlwaysRuns) {
  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> ran{false};
    {
      Scheduler scheduler;
      scheduler.Schedule([&ran] { ran = true; });
    }
    ASSERT_TRUE(ran) << "round " << round;
  }
}

// Whatever the worker was doing when shutdown began, what was due by then runs. An idle
// worker sleeps with an empty queue (and is woken by the request and the shutdown together),
// a waiting one sleeps until a later request, a busy one runs a callback, and a worker that
// has ended for want of work is started again by the request itself.
TEST(SchedulerTest, RequestDueWhenShutdownBeginsRunsWhateverTheWorkerWasDoing) {
  enum class State { kJustStarted, kIdle, kWaitingForALaterRequest, kBusy, kEndedForWantOfWork };
  struct Case {
    const char* name;
    State state;
  };
  const Case cases[] = {
      {"just started", State::kJustStarted},
      {"idle", State::kIdle},
      {"waiting for a later request", State::kWaitingForALaterRequest},
      {"busy", State::kBusy},
      {"ended for want of work", State::kEndedForWantOfWork},
  };
  constexpr int kIdleMs = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 20; ++round) {
      RunLog log;
      auto gate = std::make_shared<Semaphore>(0);
      std::thread opener;
      {
        Scheduler scheduler(kIdleMs);
        switch (c.state) {
          case State::kJustStarted:
            break;
          case State::kIdle:
            ASSERT_TRUE(RunMarker(scheduler));
            std::this_thread::sleep_for(milliseconds(kIdleMs / 4));
            break;
          case State::kWaitingForALaterRequest:
            scheduler.Schedule(log.Recorder("late"), 60000);
            ASSERT_TRUE(RunMarker(scheduler));
            break;
          case State::kBusy: {
            auto started = std::make_shared<Semaphore>(0);
            scheduler.Schedule([started, gate] {
              started->Post();
              gate->Wait();
            });
            ASSERT_TRUE(started->TimedWait(kPatienceMs));
            opener = std::thread([gate] {
              std::this_thread::sleep_for(milliseconds(20));
              gate->Post();
            });
            break;
          }
          case State::kEndedForWantOfWork:
            ASSERT_TRUE(RunMarker(scheduler));
            std::this_thread::sleep_for(milliseconds(kIdleMs * 3));
            break;
        }
        scheduler.Schedule(log.Recorder("a"));
        scheduler.Schedule(log.Recorder("b"));
      }
      if (opener.joinable()) opener.join();
      ASSERT_EQ(log.names(), (std::vector<std::string>{"a", "b"})) << "round " << round;
      if (c.state != State::kIdle && c.state != State::kWaitingForALaterRequest) break;
    }
  }
}

// Threads grow with busy schedulers, not with schedulers: each worker ends once it has had
// nothing to do for the idle time, and the next request still runs, in order, on a new one.
TEST(SchedulerTest, IdleWorkersEndAndLaterRequestsStillRunInOrder) {
  constexpr int kIdleMs = 100;
  constexpr int kSchedulers = 50;
  const int before = testing_support::ThreadCount();
  ASSERT_GT(before, 0);
  // Every worker waits at a gate until all have started, so all of them are there at once.
  auto gate = std::make_shared<Semaphore>(0);
  auto started = std::make_shared<Semaphore>(0);
  std::vector<std::unique_ptr<Scheduler>> schedulers;
  for (int i = 0; i < kSchedulers; ++i) {
    schedulers.push_back(std::make_unique<Scheduler>(kIdleMs));
    schedulers.back()->Schedule([gate, started] {
      started->Post();
      gate->Wait();
    });
  }
  for (int i = 0; i < kSchedulers; ++i) ASSERT_TRUE(started->TimedWait(kPatienceMs));
  EXPECT_GE(testing_support::ThreadCount(), before + kSchedulers);
  for (int i = 0; i < kSchedulers; ++i) gate->Post();
  const Clock::time_point deadline = Clock::now() + milliseconds(kPatienceMs);
  while (testing_support::ThreadCount() > before + 2 && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_LE(testing_support::ThreadCount(), before + 2) << "idle workers have ended";

  for (auto& scheduler : schedulers) {
    RunLog log;
    scheduler->Schedule(log.Recorder("second"), 30);
    scheduler->Schedule(log.Recorder("first"));
    ASSERT_TRUE(RunMarker(*scheduler, 60));
    EXPECT_EQ(log.names(), (std::vector<std::string>{"first", "second"}));
  }
}

TEST(SchedulerTest, ScheduleAfterShutdownGivesATicketWhoseRequestNeverRuns) {
  std::atomic<int> runs{0}, destroyed{0};
  {
    Scheduler scheduler;
    scheduler.Shutdown();
    RequestTicket ticket = scheduler.Schedule(std::make_unique<CountedCallback>(&runs, &destroyed));
    EXPECT_FALSE(ticket.HasRun());
    EXPECT_FALSE(ticket.IsCancelled());
    EXPECT_TRUE(ticket.Cancel());
  }
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(destroyed, 1) << "freed with the scheduler";
}

TEST(SchedulerTest, RequestWithoutCallbackNeverRuns) {
  Scheduler scheduler;
  RequestTicket ticket = scheduler.Schedule(std::unique_ptr<Callback>());
  ASSERT_TRUE(RunMarker(scheduler));
  EXPECT_FALSE(ticket.HasRun());
}

TEST(SchedulerTest, MisuseIsRefusedOnTheCallersThread) {
  RequestTicket empty;
  EXPECT_FALSE(empty.Cancel());
  EXPECT_THROW(static_cast<void>(empty.IsCancelled()), std::system_error);
  EXPECT_THROW(static_cast<void>(empty.HasRun()), std::system_error);

  Scheduler scheduler;
  EXPECT_THROW(scheduler.Schedule(std::function<void()>()), std::system_error);
}

TEST(SchedulerTest, TickClockCountsMillisecondsForward) {
  uint64_t first = TickClockMilliseconds();
  std::this_thread::sleep_for(milliseconds(50));
  uint64_t second = TickClockMilliseconds();
  EXPECT_GE(second - first, 40u);
  EXPECT_LT(second - first, 10000u);
}

}  // namespace
}  // namespace firebase
