// Everything of the scheduler but its clock, which is in scheduler_windows.cpp and
// scheduler_posix.cpp.

#include "firebase/support/scheduler.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

namespace firebase {
namespace {

uint64_t SaturatingAdd(uint64_t time, uint64_t delay) {
  return delay > std::numeric_limits<uint64_t>::max() - time ? std::numeric_limits<uint64_t>::max()
                                                             : time + delay;
}

std::system_error TicketWithoutRequest() {
  return std::system_error(std::make_error_code(std::errc::invalid_argument),
                           "RequestTicket holds no request");
}

}  // namespace

bool RequestTicket::Cancel() {
  if (status_ == nullptr) return false;
  internal::RequestStatusBlock& status = *status_;
  base::AutoLock hold(status.lock);
  // A one-shot request under way may not be cancelled any more: wait for the run to say so.
  // It never runs again, so this wait ends with it.
  while (!status.repeating && status.running) status.run_ended.Wait(status.lock);
  const bool cancel = !status.cancelled && (status.repeating || !status.has_run);
  if (cancel) status.cancelled = true;
  // No run starts from here on, so the one under way (if any) is the last to wait for.
  while (status.running) status.run_ended.Wait(status.lock);
  return cancel;
}

bool RequestTicket::IsCancelled() const {
  if (status_ == nullptr) throw TicketWithoutRequest();
  base::AutoLock hold(status_->lock);
  return status_->cancelled;
}

bool RequestTicket::HasRun() const {
  if (status_ == nullptr) throw TicketWithoutRequest();
  internal::RequestStatusBlock& status = *status_;
  base::AutoLock hold(status.lock);
  // Only a first run can change the answer, and there is one first run.
  while (!status.has_run && status.running) status.run_ended.Wait(status.lock);
  return status.has_run;
}

Scheduler::Scheduler(int idle_milliseconds) : idle_milliseconds_(idle_milliseconds) {}

Scheduler::~Scheduler() { Shutdown(); }

RequestTicket Scheduler::Schedule(std::function<void()> function, uint64_t delay_ms,
                                  uint64_t repeat_interval_ms) {
  // Refused here, on the caller's thread: on the worker it would end the process.
  if (!function) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "Schedule of an empty function");
  }
  return Schedule(std::make_unique<CallbackStdFunction>(std::move(function)), delay_ms,
                  repeat_interval_ms);
}

RequestTicket Scheduler::Schedule(std::unique_ptr<Callback> callback, uint64_t delay_ms,
                                  uint64_t repeat_interval_ms) {
  MutexLock lock(queue_lock_);
  if (!worker_running_ && !terminating_) {
    worker_ = Thread(&Scheduler::WorkerRoutine, this);
    worker_running_ = true;
  }
  auto request = std::make_unique<ScheduledRequest>();
  request->id = ++last_request_id_;
  request->callback = std::move(callback);
  request->delay_ms = delay_ms;
  request->repeat_interval_ms = repeat_interval_ms;
  request->status = std::make_shared<internal::RequestStatusBlock>(repeat_interval_ms != 0);
  RequestTicket ticket(request->status);
  request->due_time = SaturatingAdd(TickClockMilliseconds(), delay_ms);
  PushRequest(std::move(request));
  wake_up_.Post();
  return ticket;
}

void Scheduler::Shutdown() {
  Thread worker;
  {
    MutexLock lock(queue_lock_);
    if (terminating_) return;
    terminating_ = true;
    shutdown_time_ = TickClockMilliseconds();
    // Taken out under the lock, joined outside it: the worker needs the lock to see the flag.
    worker = std::move(worker_);
  }
  wake_up_.Post();
  if (worker.Joinable()) worker.Join();
}

void Scheduler::WorkerRoutine(void* scheduler) { static_cast<Scheduler*>(scheduler)->WorkerLoop(); }

void Scheduler::WorkerLoop() {
  bool idle = false;  // Whether the last sleep passed with an empty queue and no wake-up.
  for (;;) {
    uint64_t now = 0;
    RequestPointer request;
    int sleep_ms = idle_milliseconds_;
    bool waiting_for_work = false;
    {
      MutexLock lock(queue_lock_);
      // Read under the lock: every request queued by now got its due time from an earlier
      // reading, so one due at once is never taken for a later one.
      now = TickClockMilliseconds();
      // The queue comes before the flag: a request due when shutdown began runs, even when the
      // shutdown woke the worker from a sleep, and so does every one due by then.
      const uint64_t run_until = terminating_ ? shutdown_time_ : now;
      if (!queue_.empty() && queue_.front()->due_time <= run_until) {
        request = PopRequest();
      } else if (terminating_) {
        return;
      } else if (!queue_.empty()) {
        sleep_ms = static_cast<int>(std::min<uint64_t>(
            queue_.front()->due_time - now, static_cast<uint64_t>(kMaxWaitMilliseconds)));
      } else if (idle) {
        // Nothing to do for a while: the thread goes, and the next `Schedule` starts another.
        // Detached, so that its stack goes with it rather than waiting for a join that may
        // never come; from the unlock on, it touches nothing of the scheduler's.
        worker_running_ = false;
        worker_.Detach();
        return;
      } else {
        waiting_for_work = true;
      }
    }

    if (request == nullptr) {
      idle = !Sleep(sleep_ms) && waiting_for_work;
      continue;
    }
    idle = false;

    if (RunRequest(*request)) {
      // From the start of this run, not its end, so runs keep to their interval.
      request->due_time = SaturatingAdd(now, request->repeat_interval_ms);
      MutexLock lock(queue_lock_);
      PushRequest(std::move(request));
    }
  }
}

bool Scheduler::Sleep(int milliseconds) {
  const bool posted = wake_up_.TimedWait(milliseconds);
  // One wake-up serves every post made meanwhile; the queue is examined afresh anyway.
  while (wake_up_.TryWait()) {
  }
  return posted;
}

bool Scheduler::RunRequest(ScheduledRequest& request) {
  internal::RequestStatusBlock& status = *request.status;
  {
    // Never held together with the queue lock, nor while the callback runs.
    base::AutoLock hold(status.lock);
    if (request.callback == nullptr || status.cancelled) return false;
    status.running = true;
  }
  request.callback->Run();
  base::AutoLock hold(status.lock);
  status.running = false;
  status.has_run = true;
  status.run_ended.SignalAll();
  return request.repeat_interval_ms != 0;
}

namespace {

// Heap order for std::push_heap and std::pop_heap, whose front is the greatest element: the
// request due first (then the one scheduled first) must compare greatest.
template <typename Pointer>
bool RunsLater(const Pointer& a, const Pointer& b) {
  if (a->due_time != b->due_time) return a->due_time > b->due_time;
  return a->id > b->id;
}

}  // namespace

void Scheduler::PushRequest(RequestPointer request) {
  queue_.push_back(std::move(request));
  std::push_heap(queue_.begin(), queue_.end(), RunsLater<RequestPointer>);
}

Scheduler::RequestPointer Scheduler::PopRequest() {
  std::pop_heap(queue_.begin(), queue_.end(), RunsLater<RequestPointer>);
  RequestPointer request = std::move(queue_.back());
  queue_.pop_back();
  return request;
}

}  // namespace firebase
