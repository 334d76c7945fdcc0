#include "firebase/heartbeat/file_lock.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/no_destructor.h"

namespace firebase {
namespace {

using Clock = std::chrono::steady_clock;

// How often a lock is taken again after its file turned out to be replaced meanwhile.
constexpr int kAttempts = 16;

// The thread of one lock path that waits in the system's call, and what it shares with the
// `FileLock`s waiting for its turn. Every field but `path` is guarded by the registry's mutex.
struct Waiter {
  explicit Waiter(NativeString lock_path) : path(std::move(lock_path)) {}

  const NativeString path;
  // How many `FileLock`s wait for this waiter's turn.
  int clients = 0;
  // A locked handle to be taken by one of them.
  bool ready = false;
  FileLock::Handle handle{};
  // The waiter could not open or lock the file: every client fails with `error`.
  bool failed = false;
  std::string error;
  std::condition_variable changed;
};

// Every path's waiter that still runs, by path.
struct Registry {
  std::mutex mutex;
  std::map<NativeString, std::shared_ptr<Waiter>> waiters;
};

Registry& TheRegistry() {
  static base::NoDestructor<Registry> registry;
  return *registry;
}

void WaiterLoop(const std::shared_ptr<Waiter>& waiter) {
  Registry& registry = TheRegistry();
  for (;;) {
    // Opened anew each turn, so a lock file that was replaced meanwhile is the one waited on.
    FileLock::Handle handle{};
    std::string error;
    const bool opened = FileLock::Open(waiter->path, &handle, &error);
    const FileLock::Outcome outcome =
        opened ? FileLock::Lock(handle, true, &error) : FileLock::Outcome::kFailed;
    std::lock_guard<std::mutex> hold(registry.mutex);
    if (outcome == FileLock::Outcome::kLocked && waiter->clients > 0 && !waiter->ready) {
      waiter->ready = true;
      waiter->handle = handle;
    } else {
      // Came when nobody waits any more: the next in turn has it at once.
      if (outcome == FileLock::Outcome::kLocked) FileLock::Unlock(handle);
      if (opened) FileLock::Close(handle);
      if (outcome == FileLock::Outcome::kFailed) {
        waiter->failed = true;
        waiter->error = error;
      }
    }
    waiter->changed.notify_all();
    const int still_waiting = waiter->clients - (waiter->ready ? 1 : 0);
    if (still_waiting <= 0 || waiter->failed) {
      auto found = registry.waiters.find(waiter->path);
      if (found != registry.waiters.end() && found->second == waiter) {
        registry.waiters.erase(found);
      }
      return;
    }
  }
}

}  // namespace

FileLock::FileLock(const NativeString& path, int timeout_ms) : path_(path) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Handle handle{};
    if (!Open(path_, &handle, &error_text_)) return;
    Outcome outcome = Lock(handle, false, &error_text_);
    if (outcome != Outcome::kLocked) Close(handle);
    if (outcome == Outcome::kFailed) return;
    if (outcome == Outcome::kBusy) {
      if (timeout_ms <= 0) {
        error_text_ = "held by another";
        return;
      }
      if (!WaitForTurn(deadline, timeout_ms, &handle)) return;
    }
    // The lock of a file that was removed or replaced while we waited guards nothing: the
    // others lock the file at the path now.
    if (IsAtPath(handle, path_)) {
      handle_ = handle;
      locked_ = true;
      error_text_.clear();
      return;
    }
    Unlock(handle);
    Close(handle);
  }
  error_text_ = "the lock file was replaced again and again while waiting";
}

bool FileLock::WaitForTurn(Clock::time_point deadline, int timeout_ms, Handle* handle) {
  Registry& registry = TheRegistry();
  std::unique_lock<std::mutex> hold(registry.mutex);
  std::shared_ptr<Waiter>& slot = registry.waiters[path_];
  if (slot == nullptr) {
    slot = std::make_shared<Waiter>(path_);
    try {
      std::thread(WaiterLoop, slot).detach();
    } catch (const std::system_error& error) {
      registry.waiters.erase(path_);
      error_text_ = std::string("no thread to wait on: ") + error.what();
      return false;
    }
  }
  const std::shared_ptr<Waiter> waiter = slot;
  ++waiter->clients;
  waiter->changed.wait_until(hold, deadline, [&] { return waiter->ready || waiter->failed; });
  --waiter->clients;
  if (waiter->ready) {
    waiter->ready = false;
    *handle = waiter->handle;
    return true;
  }
  error_text_ = waiter->failed
                    ? waiter->error
                    : "held by another for more than " + std::to_string(timeout_ms) + " ms";
  return false;
}

FileLock::~FileLock() {
  if (!locked_) return;
  Unlock(handle_);
  Close(handle_);
}

bool FileLock::IsCurrent() const { return locked_ && IsAtPath(handle_, path_); }

}  // namespace firebase
