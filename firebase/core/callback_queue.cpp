#include "firebase/core/callback_queue.h"

#include <cstdint>
#include <list>
#include <thread>
#include <utility>

#include "base/no_destructor.h"
#include "base/scope_guard.h"
#include "firebase/core/log.h"
#include "firebase/support/mutex.h"
#include "firebase/support/semaphore.h"

namespace firebase {

class CallbackEntry {
 public:
  CallbackEntry(std::unique_ptr<Callback> callback, Mutex* execution_mutex)
      : execution_mutex_(execution_mutex), callback_(std::move(callback)) {}
  // An entry that goes away unrun discards its callback.
  ~CallbackEntry() { Cancel(); }

  CallbackEntry(const CallbackEntry&) = delete;
  CallbackEntry& operator=(const CallbackEntry&) = delete;

  // Deletes the callback unless it is running or gone; reports whether it did.
  bool Cancel();
  // Runs the callback, if it is still there, and deletes it.
  void Execute();

 private:
  Mutex* execution_mutex_;  // The queue's; outlives every entry.
  std::unique_ptr<Callback> callback_ GUARDED_BY(*execution_mutex_);
  bool executing_ GUARDED_BY(*execution_mutex_) = false;
};

bool CallbackEntry::Cancel() {
  std::unique_ptr<Callback> callback;
  {
    MutexLock lock(*execution_mutex_);
    if (executing_ || callback_ == nullptr) return false;
    callback = std::move(callback_);
  }
  // Deleted outside the lock: its destructor may do work of its own (a BlockingCallback wakes
  // its waiter).
  callback.reset();
  return true;
}

void CallbackEntry::Execute() {
  Callback* callback = nullptr;
  {
    MutexLock lock(*execution_mutex_);
    if (callback_ == nullptr) return;
    executing_ = true;
    callback = callback_.get();
  }
  {
    // `executing_` keeps a concurrent Cancel away from the callback while it runs unlocked;
    // the guard clears it however the callback ends, so a throwing callback is still deleted
    // (by Cancel below or by the entry's destructor).
    base::ScopeGuard done([this] {
      MutexLock lock(*execution_mutex_);
      executing_ = false;
    });
    callback->Run();
  }
  Cancel();
}

namespace {

// The queue of an active module. Entries point at `execution_mutex`, so the destructor drops
// them while both mutexes still exist.
struct CallbackQueue {
  CallbackQueue() : queue_mutex(Mutex::kModeRecursive), execution_mutex(Mutex::kModeRecursive) {}

  ~CallbackQueue() {
    MutexLock lock(queue_mutex);
    if (!pending.empty()) {
      LogWarning("Callback dispatcher shut down with %d pending callbacks",
                 static_cast<int>(pending.size()));
    }
    pending.clear();  // Queue mutex, then execution mutex (each dropped entry cancels).
  }

  Mutex queue_mutex;
  // Taken inside the queue mutex (an entry dropped from the queue cancels itself).
  Mutex execution_mutex ACQUIRED_AFTER(queue_mutex);
  std::list<std::shared_ptr<CallbackEntry>> pending GUARDED_BY(queue_mutex);
};

// Never destroyed: apps and queued work may be released from late destructors.
Mutex& ModuleMutex() {
  static base::NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}

// Built during static initialisation, before any thread can race for it.
[[maybe_unused]] Mutex& g_module_mutex = ModuleMutex();

// `g_queue` exists exactly while `g_ref_count` is above 0.
int32_t g_ref_count GUARDED_BY(ModuleMutex()) = 0;
CallbackQueue* g_queue GUARDED_BY(ModuleMutex()) = nullptr;
std::thread::id g_dispatch_thread GUARDED_BY(ModuleMutex());
bool g_dispatch_thread_recorded GUARDED_BY(ModuleMutex()) = false;

void AcquireLocked() REQUIRES(ModuleMutex()) {
  if (g_ref_count == 0) g_queue = new CallbackQueue();
  ++g_ref_count;
}

// Returns the queue to destroy once the caller has left the module mutex (null while
// references remain).
CallbackQueue* ReleaseLocked(int32_t count) REQUIRES(ModuleMutex()) {
  if (g_ref_count == 0) {
    LogWarning("Callback module already shut down");
    return nullptr;
  }
  g_ref_count -= count;
  if (g_ref_count < 0) {
    LogDebug("WARNING: Callback module ref count = %d", static_cast<int>(g_ref_count));
    g_ref_count = 0;
  }
  if (g_ref_count > 0) return nullptr;
  CallbackQueue* queue = g_queue;
  g_queue = nullptr;
  return queue;
}

void Release(int32_t count) {
  CallbackQueue* doomed = nullptr;
  {
    MutexLock lock(ModuleMutex());
    doomed = ReleaseLocked(count);
  }
  delete doomed;
}

bool OnDispatchThread() {
  MutexLock lock(ModuleMutex());
  return g_dispatch_thread_recorded && g_dispatch_thread == std::this_thread::get_id();
}

}  // namespace

void AcquireCallbackModule() {
  MutexLock lock(ModuleMutex());
  AcquireLocked();
}

void ReleaseCallbackModule(bool flush) {
  CallbackQueue* doomed = nullptr;
  {
    MutexLock lock(ModuleMutex());
    std::list<std::shared_ptr<CallbackEntry>> removed;
    if (flush && g_queue != nullptr) {
      MutexLock queue_lock(g_queue->queue_mutex);  // Module mutex, then queue mutex.
      removed.swap(g_queue->pending);
    }
    int32_t count = 1 + static_cast<int32_t>(removed.size());
    // Destroyed (and so cancelled) while the references they hold keep the queue, and with
    // it the execution mutex they use, alive: module mutex, then execution mutex.
    removed.clear();
    doomed = ReleaseLocked(count);
  }
  delete doomed;
}

bool IsCallbackModuleActive() {
  MutexLock lock(ModuleMutex());
  return g_ref_count > 0;
}

CallbackEntry* QueueCallback(std::unique_ptr<Callback> callback) {
  MutexLock lock(ModuleMutex());
  AcquireLocked();
  auto entry = std::make_shared<CallbackEntry>(std::move(callback), &g_queue->execution_mutex);
  MutexLock queue_lock(g_queue->queue_mutex);  // Module mutex, then queue mutex.
  g_queue->pending.push_back(entry);
  return entry.get();
}

void QueueCallbackAndWait(std::unique_ptr<Callback> callback) {
  if (OnDispatchThread()) {
    // Queueing would wait for this very thread: a deadlock.
    callback->Run();
    return;
  }
  auto semaphore = std::make_shared<Semaphore>(0);
  QueueCallback(std::make_unique<BlockingCallback>(std::move(callback), semaphore));
  semaphore->Wait();
}

CallbackEntry* QueueOrRunCallback(std::unique_ptr<Callback> callback) {
  if (OnDispatchThread()) {
    callback->Run();
    return nullptr;
  }
  return QueueCallback(std::move(callback));
}

void CancelCallback(CallbackEntry* handle) {
  CallbackQueue* queue = nullptr;
  {
    // Checked and taken in one step, so the queue cannot go away in between.
    MutexLock lock(ModuleMutex());
    if (g_ref_count <= 0) return;
    AcquireLocked();
    queue = g_queue;
  }
  {
    // Under the queue mutex, dispatch cannot drop the entry while it is being cancelled.
    // Queue mutex, then the execution mutex inside Cancel.
    MutexLock queue_lock(queue->queue_mutex);
    handle->Cancel();
  }
  Release(1);
}

void RunPendingCallbacks() {
  CallbackQueue* queue = nullptr;
  {
    MutexLock lock(ModuleMutex());
    if (g_ref_count < 1) return;
    // Held for the whole call, so the queue outlives the dispatch below.
    AcquireLocked();
    queue = g_queue;
    g_dispatch_thread = std::this_thread::get_id();
    g_dispatch_thread_recorded = true;
  }
  // Every reference this call holds (its own and one per dispatched entry) is given back
  // however the call ends: a callback may throw.
  int32_t dispatched = 0;
  base::ScopeGuard release([&dispatched] { Release(dispatched + 1); });
  for (;;) {
    std::shared_ptr<CallbackEntry> entry;
    {
      MutexLock queue_lock(queue->queue_mutex);
      if (queue->pending.empty()) break;
      entry = std::move(queue->pending.front());
      queue->pending.pop_front();
      ++dispatched;
    }
    // The entry is dropped under the queue mutex, also when its callback throws, so that
    // CancelCallback (which works on the entry under that mutex) never meets a freed one.
    // Queue mutex, then execution mutex, should this be the last reference.
    base::ScopeGuard drop([&entry, queue] {
      MutexLock queue_lock(queue->queue_mutex);
      entry.reset();
    });
    // Callbacks run with no runtime lock held, so they may queue more work.
    entry->Execute();
  }
}

}  // namespace firebase
