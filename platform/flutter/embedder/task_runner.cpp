/*
 * Posts add to a locked queue, and RunPendingTasks takes the whole queue at once, so one Wake
 * serves a batch.
 */
#include "platform/flutter/embedder/task_runner.h"

#include <utility>

namespace tarvel_engine {

TaskRunner::TaskRunner() { StartWaking(); }

TaskRunner::~TaskRunner() { StopWaking(); }

void TaskRunner::PostTask(Task task) {
  bool wake = false;
  {
    base::AutoLock lock(mutex_);
    tasks_.push_back(std::move(task));
    // Three posts before a run ask for one Wake; the swap clears the flag, so the next post asks
    // again.
    wake = !wake_pending_;
    wake_pending_ = true;
  }
  if (wake) Wake();
}

size_t TaskRunner::RunPendingTasks() {
  std::deque<Task> due;
  {
    base::AutoLock lock(mutex_);
    due.swap(tasks_);
    wake_pending_ = false;
  }
  // Run without the lock: a task may post more work.
  for (Task& task : due) task();
  return due.size();
}

}  // namespace tarvel_engine
