#include "platform/flutter/embedder/task_runner.h"

namespace tarvel_engine {

// No message loop here: whoever drives the platform thread calls RunPendingTasks.
void TaskRunner::StartWaking() {}
void TaskRunner::StopWaking() {}
void TaskRunner::Wake() {}

}  // namespace tarvel_engine
