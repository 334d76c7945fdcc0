#ifndef PLATFORM_FLUTTER_EMBEDDER_TASK_RUNNER_H_
#define PLATFORM_FLUTTER_EMBEDDER_TASK_RUNNER_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "base/lock.h"

namespace tarvel_engine {

// The engine's queue of work for its platform thread (the thread that created the view
// controller). Any thread may post; the tasks run in posting order on the platform thread,
// from its message loop on Windows (a message-only window is woken for them) and from
// RunPendingTasks everywhere. Owned by the engine; tasks still queued when it goes are dropped
// without running.
//
// Errors: none reported; a wake-up that the system refuses leaves the task queued for the
// next RunPendingTasks.
class TaskRunner {
 public:
  using Task = std::function<void()>;

  // Must be made on the platform thread.
  TaskRunner();
  ~TaskRunner();

  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  void PostTask(Task task);

  // Runs the tasks queued before the call (not those they post); platform thread only. Returns
  // how many ran.
  size_t RunPendingTasks();

 private:
  // The platform's wake-up: set up, tear down, and ask the loop to call RunPendingTasks.
  void StartWaking();
  void StopWaking();
  void Wake();

  base::Lock mutex_;
  std::deque<Task> tasks_ GUARDED_BY(mutex_);
  bool wake_pending_ GUARDED_BY(mutex_) = false;
  void* waker_ = nullptr;  // The message-only window on Windows; unused elsewhere.
};

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_TASK_RUNNER_H_
