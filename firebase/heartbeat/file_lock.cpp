#include "firebase/heartbeat/file_lock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace firebase {

struct FileLock::State {
  ~State() {
    if (held) Unlock(handle);
    if (open) Close(handle);
  }

  Handle handle{};
  bool open = false;
  std::mutex mutex;
  std::condition_variable done;
  // Set under `mutex`: how the wait ended, and whether its owner stopped waiting.
  Outcome outcome = Outcome::kWaiting;
  bool abandoned = false;
  bool held = false;
  std::string error;
};

FileLock::FileLock(const NativeString& path, int timeout_ms) : state_(std::make_shared<State>()) {
  if (!Open(path, &state_->handle, &error_text_)) return;
  state_->open = true;
  const Outcome outcome = Lock(state_->handle, false, &error_text_);
  if (outcome == Outcome::kLocked) {
    state_->held = locked_ = true;
    return;
  }
  if (outcome == Outcome::kFailed) return;
  if (timeout_ms <= 0) {
    error_text_ = "held by another";
    return;
  }

  try {
    std::thread([state = state_] {
      std::string error;
      const Outcome outcome = Lock(state->handle, true, &error);
      std::lock_guard<std::mutex> lock(state->mutex);
      if (outcome == Outcome::kLocked && state->abandoned) {
        Unlock(state->handle);  // Came too late: the next in turn has it.
      } else {
        state->held = outcome == Outcome::kLocked;
      }
      state->outcome = outcome;
      state->error = error;
      state->done.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    error_text_ = std::string("no thread to wait on: ") + error.what();
    return;
  }

  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                        [this] { return state_->outcome != Outcome::kWaiting; });
  if (state_->outcome == Outcome::kLocked) {
    locked_ = true;
  } else if (state_->outcome == Outcome::kWaiting) {
    state_->abandoned = true;
    error_text_ = "held by another for more than " + std::to_string(timeout_ms) + " ms";
  } else {
    error_text_ = state_->error;
  }
}

FileLock::~FileLock() {
  if (!locked_) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  Unlock(state_->handle);
  state_->held = false;
}

}  // namespace firebase
