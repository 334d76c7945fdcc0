#ifndef FIREBASE_SUPPORT_SCHEDULER_H_
#define FIREBASE_SUPPORT_SCHEDULER_H_

// Errors: system failures (a worker thread that cannot be started) and misuse raise
// `std::system_error`; nothing is logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/cond_var.h"
#include "base/lock.h"
#include "base/thread_annotations.h"
#include "firebase/support/callback.h"
#include "firebase/support/mutex.h"
#include "firebase/support/semaphore.h"
#include "firebase/support/thread.h"

namespace firebase {

namespace internal {

// The state of one request that its ticket shares with the scheduler.
//
// The lock is held only to read or change the flags, never while the callback runs: a cancel
// sets `cancelled` at once and then waits for the run under way to end (`run_ended`). Were the
// lock held through each run, a worker that runs a request again the moment it is due would
// take it back before the cancel that waits for it could, again and again.
struct RequestStatusBlock {
  explicit RequestStatusBlock(bool repeating_request) : repeating(repeating_request) {}

  base::Lock lock;
  // Signalled when a run ends.
  base::CondVar run_ended;
  bool cancelled GUARDED_BY(lock) = false;
  bool has_run GUARDED_BY(lock) = false;
  // The callback is running on the worker.
  bool running GUARDED_BY(lock) = false;
  const bool repeating;
};

}  // namespace internal

// The caller's handle on one scheduled request. A copyable value; it stays valid after the
// request has gone. A default-constructed ticket holds no request. Any thread may use it, but
// a callback must not call it for its own request (see `Scheduler`).
class RequestTicket {
 public:
  RequestTicket() = default;
  explicit RequestTicket(std::shared_ptr<internal::RequestStatusBlock> status)
      : status_(std::move(status)) {}

  // Keeps the request from running again. False, changing nothing, for a ticket without a
  // request, a request already cancelled, or a one-shot request that has run. Returns once a
  // run under way has ended (a one-shot run decides the result), however soon the request
  // would be due again: no run starts after that.
  bool Cancel();
  // The flags of the request. `HasRun` waits for the end of a first run under way; neither
  // waits for later runs. Raise `std::system_error` for a ticket without a request.
  bool IsCancelled() const;
  bool HasRun() const;

 private:
  std::shared_ptr<internal::RequestStatusBlock> status_;
};

// Runs callbacks on one worker thread of its own, each after a delay in milliseconds and, if
// asked, again and again at a fixed interval measured from the start of each run. Owned by
// value by its user (one per heartbeat controller); destroyed by that owner, never from one
// of its own callbacks.
//
// Order: requests run one at a time in order of due time, then of scheduling. The worker is
// started by the first `Schedule`; once its queue has stayed empty for the idle time it ends,
// and the next `Schedule` starts another, so an owner that has nothing scheduled holds no
// thread. `Shutdown` (and destruction) lets every request that is due by then run, whatever
// the worker was doing, drops the later ones without running them and joins the worker; a
// request scheduled after that is kept but never runs.
//
// Threads: `Schedule` and `Shutdown` may be called from any thread, `Schedule` also from a
// callback; `Shutdown` never from a callback of the same scheduler. What a callback raises is
// not caught (it ends the process).
//
// Time: due times are on the tick clock (`TickClockMilliseconds`) and saturate rather than
// wrap, so a delay of UINT64_MAX means "never". A single wait of the worker lasts at most
// `kMaxWaitMilliseconds`; a longer delay is served by several waits, the worker looking at
// the queue again after each.
class Scheduler {
 public:
  static constexpr int kMaxWaitMilliseconds = 0x7fffffff;
  // How long a worker waits with an empty queue before it ends.
  static constexpr int kIdleMilliseconds = 1000;

  explicit Scheduler(int idle_milliseconds = kIdleMilliseconds);
  // Shuts down, then frees the requests still queued without running them.
  ~Scheduler();

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `callback` (owned from now on) after `delay_ms`, then every `repeat_interval_ms`
  // when that is not 0. A null callback makes a request that never runs.
  RequestTicket Schedule(std::unique_ptr<Callback> callback, uint64_t delay_ms = 0,
                         uint64_t repeat_interval_ms = 0) EXCLUDES(queue_lock_);
  // The same for a function object; an empty one raises `std::system_error`.
  RequestTicket Schedule(std::function<void()> function, uint64_t delay_ms = 0,
                         uint64_t repeat_interval_ms = 0) EXCLUDES(queue_lock_);

  // Stops the worker as described above; returns once it has ended. Safe to call again.
  void Shutdown() EXCLUDES(queue_lock_);

 private:
  struct ScheduledRequest {
    uint64_t id;
    std::unique_ptr<Callback> callback;
    uint64_t delay_ms;
    uint64_t repeat_interval_ms;
    uint64_t due_time;
    std::shared_ptr<internal::RequestStatusBlock> status;
  };
  using RequestPointer = std::unique_ptr<ScheduledRequest>;

  static void WorkerRoutine(void* scheduler);
  void WorkerLoop() EXCLUDES(queue_lock_);
  // Sleeps until the wake-up is posted or `milliseconds` (kMaxWaitMilliseconds at most) have
  // passed, then takes every other pending post. True when woken by a post.
  bool Sleep(int milliseconds);
  // Runs `request` once if it may; true when it is to be queued again.
  static bool RunRequest(ScheduledRequest& request);
  void PushRequest(RequestPointer request) REQUIRES(queue_lock_);
  RequestPointer PopRequest() REQUIRES(queue_lock_);

  const int idle_milliseconds_;
  Thread worker_ GUARDED_BY(queue_lock_);
  // Whether a worker runs its loop. One that ended for want of work has detached its thread.
  bool worker_running_ GUARDED_BY(queue_lock_) = false;
  // The tick time `Shutdown` began at: requests due by then still run.
  uint64_t shutdown_time_ GUARDED_BY(queue_lock_) = 0;
  uint64_t last_request_id_ GUARDED_BY(queue_lock_) = 0;
  bool terminating_ GUARDED_BY(queue_lock_) = false;
  // A binary heap (std::push_heap order): front() is the request to run next.
  std::vector<RequestPointer> queue_ GUARDED_BY(queue_lock_);
  Mutex queue_lock_{Mutex::kModeRecursive};
  Semaphore wake_up_{0};
};

// Milliseconds since system start on a monotonic clock (GetTickCount64 on Windows,
// CLOCK_MONOTONIC elsewhere): the clock of due times.
uint64_t TickClockMilliseconds();

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_SCHEDULER_H_
