#include "firebase/heartbeat/file_lock.h"

#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "base/cond_var.h"
#include "base/lock.h"
#include "base/no_destructor.h"
#include "base/thread_annotations.h"

namespace firebase {
namespace {

using Clock = std::chrono::steady_clock;

// How often a lock is taken again after its file turned out to be replaced meanwhile.
constexpr int kAttempts = 16;

// The thread of one lock path that waits in the system's call, and what it shares with the
// `FileLock`s waiting for its turn. Owned by them and by the thread, through shared pointers.
struct Waiter {
  explicit Waiter(NativeString lock_path) : path(std::move(lock_path)) {}

  const NativeString path;
  base::Lock lock;
  base::CondVar changed;
  // How many `FileLock`s wait for this waiter's turn.
  int clients GUARDED_BY(lock) = 0;
  // Whether the thread has a file open for this turn, and which one (none when the system did
  // not tell). Between turns the next one opens the file at the path anew.
  bool in_turn GUARDED_BY(lock) = false;
  std::optional<FileLock::FileIdentity> file GUARDED_BY(lock);
  // A locked handle to be taken by one of them.
  bool ready GUARDED_BY(lock) = false;
  FileLock::Handle handle GUARDED_BY(lock){};
  // The waiter could not open or lock the file: every client fails with `error`.
  bool failed GUARDED_BY(lock) = false;
  std::string error GUARDED_BY(lock);
  // The thread has ended or is about to: a new wait needs a new waiter.
  bool ended GUARDED_BY(lock) = false;
};

// Every path's waiter that may still run, by path. Taken before a waiter's lock, never after.
struct Registry {
  base::Lock lock;
  std::map<NativeString, std::shared_ptr<Waiter>> waiters GUARDED_BY(lock);
};

Registry& TheRegistry() {
  static base::NoDestructor<Registry> registry;
  return *registry;
}

void WaiterLoop(const std::shared_ptr<Waiter>& waiter) {
  for (;;) {
    // Opened anew each turn, so a lock file that was replaced meanwhile is the one waited on.
    // Under the lock, so that a wait that comes meanwhile knows which file this turn is for.
    FileLock::Handle handle{};
    std::string error;
    bool opened = false;
    {
      base::AutoLock hold(waiter->lock);
      opened = FileLock::Open(waiter->path, &handle, &error);
      waiter->in_turn = opened;
      FileLock::FileIdentity identity;
      waiter->file.reset();
      if (opened && FileLock::IdentityOf(handle, &identity)) waiter->file = identity;
    }
    const FileLock::Outcome outcome =
        opened ? FileLock::Lock(handle, true, &error) : FileLock::Outcome::kFailed;
    bool end = false;
    {
      base::AutoLock hold(waiter->lock);
      waiter->in_turn = false;
      waiter->file.reset();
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
      const int still_waiting = waiter->clients - (waiter->ready ? 1 : 0);
      end = still_waiting <= 0 || waiter->failed;
      waiter->ended = end;
      waiter->changed.SignalAll();
    }
    if (end) break;
  }
  Registry& registry = TheRegistry();
  base::AutoLock hold(registry.lock);
  const auto found = registry.waiters.find(waiter->path);
  if (found != registry.waiters.end() && found->second == waiter) registry.waiters.erase(found);
}

}  // namespace

FileLock::FileLock(const NativeString& path, int timeout_ms) : path_(path) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Handle handle{};
    if (!Open(path_, &handle, &error_text_)) return;
    Outcome outcome = Lock(handle, false, &error_text_);
    std::optional<FileIdentity> busy;
    if (FileIdentity identity; outcome == Outcome::kBusy && IdentityOf(handle, &identity)) {
      busy = identity;
    }
    if (outcome != Outcome::kLocked) Close(handle);
    if (outcome == Outcome::kFailed) return;
    if (outcome == Outcome::kBusy) {
      if (timeout_ms <= 0) {
        error_text_ = "held by another";
        return;
      }
      if (!WaitForTurn(busy, deadline, timeout_ms, &handle)) return;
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

bool FileLock::WaitForTurn(const std::optional<FileIdentity>& busy, Clock::time_point deadline,
                           int timeout_ms, Handle* handle) {
  std::shared_ptr<Waiter> waiter;
  {
    Registry& registry = TheRegistry();
    base::AutoLock hold(registry.lock);
    std::shared_ptr<Waiter>& slot = registry.waiters[path_];
    if (slot != nullptr) {
      base::AutoLock hold_waiter(slot->lock);
      // One that waits on another file than the one found busy (the lock file was removed or
      // replaced since it opened it) may wait for ever: it ends by itself once it gets that
      // lock and finds nobody waiting, and the path gets a new waiter.
      const bool same_file =
          !slot->in_turn || (busy.has_value() && slot->file.has_value() && *slot->file == *busy);
      if (!slot->ended && same_file) {
        ++slot->clients;
        waiter = slot;
      }
    }
    if (waiter == nullptr) {
      auto fresh = std::make_shared<Waiter>(path_);
      {
        base::AutoLock hold_waiter(fresh->lock);
        fresh->clients = 1;
      }
      try {
        std::thread(WaiterLoop, fresh).detach();
      } catch (const std::system_error& error) {
        registry.waiters.erase(path_);
        error_text_ = std::string("no thread to wait on: ") + error.what();
        return false;
      }
      slot = fresh;
      waiter = fresh;
    }
  }

  base::AutoLock hold(waiter->lock);
  while (!waiter->ready && !waiter->failed && waiter->changed.WaitUntil(waiter->lock, deadline)) {
  }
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
