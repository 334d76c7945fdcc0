#include "firebase/futures/reference_counted_future_impl.h"

#include <cstdint>
#include <limits>
#include <list>
#include <optional>
#include <utility>

#include "base/scope_guard.h"
#include "firebase/core/log.h"

namespace firebase {
namespace {

// Texts the runtime has always logged for these failures; log readers and crash triage match
// on them, so they must not change.
constexpr char kCompletePendingCheck[] = "GetFutureStatus(handle) == kFutureStatusPending";
constexpr char kReferenceCountCheck[] = "backing->reference_count > 0";
constexpr char kDataDeleteCheck[] = "data_delete_fn != nullptr";
constexpr char kContextDataDeleteCheck[] = "context_data_delete_fn != nullptr";
constexpr char kSetContextDataCheck[] =
    "(delete_context_data_fn != nullptr) || (context_data == nullptr)";
constexpr char kBackingLeftOverWarning[] =
    "Future with handle %d still exists though its backing API 0x%X is being deleted. Please "
    "call Future::Release() before deleting the backing API.";

// Logs `text` at the Assert level when `condition` is false; returns `condition`.
bool Check(bool condition, const char* text) { return internal::AssertLoggedImpl(condition, text); }

// Frees `data` with `free`; data given without a way to free it is reported with `check`.
void FreeOwned(void* data, FreeFunction free, const char* check) {
  if (free == nullptr) {
    LogAssert("%s", check);
    return;
  }
  free(data);
}

// Result data is shared between a future and the proxies that follow it, so it lives until
// the last of them goes, whichever that is.
std::shared_ptr<void> ShareData(void* data, FreeFunction data_delete_fn) {
  if (data == nullptr) return nullptr;
  return std::shared_ptr<void>(
      data, [data_delete_fn](void* owned) { FreeOwned(owned, data_delete_fn, kDataDeleteCheck); });
}

void FreeContextData(void* context_data, FreeFunction context_data_delete_fn) {
  if (context_data != nullptr) {
    FreeOwned(context_data, context_data_delete_fn, kContextDataDeleteCheck);
  }
}

void ReleaseTrackedFuture(void* future) { static_cast<Future*>(future)->Release(); }

}  // namespace

// One registered completion callback. It owns its user data: whichever way the record goes
// (run, removed, discarded), the user data is freed exactly once.
struct FutureCallbackRecord {
  FutureCallbackRecord() = default;
  FutureCallbackRecord(CompletionCallback function, void* user_data, FreeFunction user_data_free,
                       CompletionFunction function_object)
      : function(function),
        user_data(user_data),
        user_data_free(user_data_free),
        function_object(std::move(function_object)) {}
  ~FutureCallbackRecord() { FreeUserData(); }

  FutureCallbackRecord(FutureCallbackRecord&& other) noexcept { *this = std::move(other); }
  FutureCallbackRecord& operator=(FutureCallbackRecord&& other) noexcept {
    if (this == &other) return *this;
    FreeUserData();
    function = other.function;
    user_data = other.user_data;
    user_data_free = std::exchange(other.user_data_free, nullptr);
    function_object = std::move(other.function_object);
    serial = other.serial;
    return *this;
  }

  void Run(const Future& result) const {
    if (function != nullptr) {
      function(result, user_data);
    } else if (function_object) {
      function_object(result);
    }
  }

  void FreeUserData() {
    FreeFunction free = std::exchange(user_data_free, nullptr);
    if (free != nullptr) free(user_data);
  }

  CompletionCallbackToken Token() const {
    return CompletionCallbackToken{function, user_data, user_data_free, serial};
  }

  CompletionCallback function = nullptr;
  void* user_data = nullptr;
  FreeFunction user_data_free = nullptr;
  CompletionFunction function_object;
  uint64_t serial = 0;
};

// The table's record of one future. Every field is guarded by the table's mutex.
struct FutureBacking {
  FutureStatus status = kFutureStatusPending;
  int error = 0;
  std::string error_text;
  // Futures, handles with an api, and registered callbacks each hold one.
  int32_t reference_count = 0;
  // The result; its deleter calls the data_delete_fn given with it.
  std::shared_ptr<void> data;
  void* context_data = nullptr;
  FreeFunction context_data_delete_fn = nullptr;
  std::unique_ptr<FutureCallbackRecord> single_callback;
  std::list<FutureCallbackRecord> callbacks;
  // Ids of the proxies that complete together with this future.
  std::vector<FutureHandleId> proxies;
  // For a proxy: the id of the future it follows; 0 otherwise.
  FutureHandleId proxy_source = 0;
};

ReferenceCountedFutureImpl::ReferenceCountedFutureImpl(size_t operation_count)
    : mutex_(Mutex::kModeRecursive), last_results_(operation_count) {
  handle_registry_.AttachOwner(static_cast<FutureApiInterface*>(this));
}

ReferenceCountedFutureImpl::~ReferenceCountedFutureImpl() {
  // Held throughout, so that the nesting below stays table mutex, then registry mutex: the
  // cleanups release futures, which re-enter this (recursive) mutex to drop their references.
  MutexLock lock(mutex_);
  for (Future& last_result : last_results_) last_result.Release();
  future_registry_.RunCleanups();
  handle_registry_.RunCleanups();
  const auto address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu);
  while (!backings_.empty()) {
    FutureHandleId id = backings_.begin()->first;
    LogWarning(kBackingLeftOverWarning, static_cast<int>(id), address);
    DestroyBackingLocked(id);
  }
}

FutureBacking* ReferenceCountedFutureImpl::FindLocked(FutureHandleId id) const {
  auto it = backings_.find(id);
  return it != backings_.end() ? it->second.get() : nullptr;
}

FutureHandleId ReferenceCountedFutureImpl::NextIdLocked() {
  // Wraps from the largest value to 1, so 0 (no future) is never issued; an id still in use
  // after a wrap is skipped.
  FutureHandleId id = 0;
  do {
    id = next_id_;
    next_id_ = next_id_ == std::numeric_limits<FutureHandleId>::max() ? 1 : next_id_ + 1;
  } while (backings_.count(id) != 0);
  return id;
}

void ReferenceCountedFutureImpl::AddHandleReference(const FutureHandle& handle) {
  MutexLock lock(mutex_);
  if (FutureBacking* backing = FindLocked(handle.id())) ++backing->reference_count;
}

void ReferenceCountedFutureImpl::DropHandleReference(const FutureHandle& handle) {
  MutexLock lock(mutex_);
  DropReferenceLocked(handle.id());
}

void ReferenceCountedFutureImpl::DropReferenceLocked(FutureHandleId id) {
  FutureBacking* backing = FindLocked(id);
  if (backing == nullptr) return;
  if (!Check(backing->reference_count > 0, kReferenceCountCheck)) return;
  if (--backing->reference_count == 0) DestroyBackingLocked(id);
}

void ReferenceCountedFutureImpl::DestroyBackingLocked(FutureHandleId id) {
  auto it = backings_.find(id);
  if (it == backings_.end()) return;
  // Out of the map before any free function runs: one that calls back into the table finds
  // the future gone rather than half freed.
  std::unique_ptr<FutureBacking> backing = std::move(it->second);
  backings_.erase(it);
  if (backing->proxy_source != 0) {
    if (FutureBacking* source = FindLocked(backing->proxy_source)) {
      std::vector<FutureHandleId>& proxies = source->proxies;
      for (auto proxy = proxies.begin(); proxy != proxies.end(); ++proxy) {
        if (*proxy == id) {
          proxies.erase(proxy);
          break;
        }
      }
    }
  }
  // Moved out before they are freed, so that a free function never runs inside a container
  // operation.
  std::unique_ptr<FutureCallbackRecord> single = std::move(backing->single_callback);
  std::list<FutureCallbackRecord> callbacks = std::move(backing->callbacks);
  single.reset();
  callbacks.clear();
  backing->data.reset();
  FreeContextData(std::exchange(backing->context_data, nullptr), backing->context_data_delete_fn);
}

FutureStatus ReferenceCountedFutureImpl::GetFutureStatus(const FutureHandle& handle) const {
  MutexLock lock(mutex_);
  FutureBacking* backing = FindLocked(handle.id());
  return backing != nullptr ? backing->status : kFutureStatusUnknownHandle;
}

int ReferenceCountedFutureImpl::GetFutureErrorCode(const FutureHandle& handle) const {
  MutexLock lock(mutex_);
  FutureBacking* backing = FindLocked(handle.id());
  return backing != nullptr ? backing->error : -1;
}

std::string ReferenceCountedFutureImpl::GetFutureErrorText(const FutureHandle& handle) const {
  MutexLock lock(mutex_);
  FutureBacking* backing = FindLocked(handle.id());
  return backing != nullptr ? backing->error_text : kInvalidFutureErrorText;
}

void* ReferenceCountedFutureImpl::GetFutureData(const FutureHandle& handle) const {
  MutexLock lock(mutex_);
  FutureBacking* backing = FindLocked(handle.id());
  if (backing == nullptr || backing->status != kFutureStatusComplete) return nullptr;
  return backing->data.get();
}

CompletionCallbackToken ReferenceCountedFutureImpl::AddCompletionFn(const FutureHandle& handle,
                                                                    CompletionCallback function,
                                                                    void* user_data,
                                                                    FreeFunction user_data_free,
                                                                    bool single) {
  return AddCompletion(handle.id(),
                       FutureCallbackRecord(function, user_data, user_data_free, nullptr), single);
}

CompletionCallbackToken ReferenceCountedFutureImpl::AddCompletionFunction(
    const FutureHandle& handle, CompletionFunction function, bool single) {
  return AddCompletion(
      handle.id(), FutureCallbackRecord(nullptr, nullptr, nullptr, std::move(function)), single);
}

CompletionCallbackToken ReferenceCountedFutureImpl::AddCompletion(FutureHandleId id,
                                                                  FutureCallbackRecord record,
                                                                  bool single) {
  {
    MutexLock lock(mutex_);
    FutureBacking* backing = FindLocked(id);
    // Discarded: the record frees its user data as it goes.
    if (backing == nullptr) return {};
    // The callback's own reference, held until it has run or been removed. It also keeps the
    // backing alive while a replaced callback's free function runs below.
    ++backing->reference_count;
    if (backing->status != kFutureStatusComplete) {
      record.serial = next_callback_serial_++;
      CompletionCallbackToken token = record.Token();
      if (!single) {
        backing->callbacks.push_back(std::move(record));
        return token;
      }
      std::unique_ptr<FutureCallbackRecord> replaced = std::move(backing->single_callback);
      backing->single_callback = std::make_unique<FutureCallbackRecord>(std::move(record));
      if (replaced != nullptr) {
        replaced.reset();
        DropReferenceLocked(id);
      }
      return token;
    }
    ++callback_runs_;
  }
  // Already complete: a completion pass of this one callback, on this thread, right now.
  base::ScopeGuard end_run([this] { EndCallbackRun(); });
  std::optional<Future> result;
  result.emplace(this, FutureHandle(id));
  base::ScopeGuard done([this, id, &record] {
    MutexLock lock(mutex_);
    record.FreeUserData();
    DropReferenceLocked(id);
  });
  record.Run(*result);
  return {};
}

void ReferenceCountedFutureImpl::RemoveCompletionFn(const FutureHandle& handle,
                                                    const CompletionCallbackToken& token) {
  if (token.empty()) return;
  MutexLock lock(mutex_);
  FutureBacking* backing = FindLocked(handle.id());
  if (backing == nullptr) return;
  FutureCallbackRecord removed;
  if (backing->single_callback != nullptr && backing->single_callback->serial == token.serial) {
    removed = std::move(*backing->single_callback);
    backing->single_callback.reset();
  } else {
    auto it = backing->callbacks.begin();
    while (it != backing->callbacks.end() && it->serial != token.serial) ++it;
    if (it == backing->callbacks.end()) return;
    removed = std::move(*it);
    backing->callbacks.erase(it);
  }
  // Freed before the reference goes, while the callback's reference still keeps the backing.
  removed.FreeUserData();
  DropReferenceLocked(handle.id());
}

void ReferenceCountedFutureImpl::TrackFuture(Future* future) {
  future_registry_.AddCleanup(future, &ReleaseTrackedFuture);
}

void ReferenceCountedFutureImpl::UntrackFuture(Future* future) {
  future_registry_.RemoveCleanup(future);
}

FutureHandle ReferenceCountedFutureImpl::AllocFuture(int operation, void* data,
                                                     FreeFunction data_delete_fn) {
  auto backing = std::make_unique<FutureBacking>();
  backing->data = ShareData(data, data_delete_fn);
  MutexLock lock(mutex_);
  FutureHandleId id = NextIdLocked();
  backings_[id] = std::move(backing);
  // Lock order: the handle and the last result list themselves with this table's cleanup
  // registries while the table mutex is held; never the other way round.
  FutureHandle handle(id, this);
  if (operation >= 0 && static_cast<size_t>(operation) < last_results_.size()) {
    // The previous last result is taken out of its slot before it is released (and its
    // backing perhaps freed): a free function that asks for the latest future then finds the
    // new one, not a future whose mutex its own thread is holding.
    Future& slot = last_results_[static_cast<size_t>(operation)];
    Future previous = std::move(slot);
    slot = Future(this, handle);
    previous.Release();
  }
  return handle;
}

void ReferenceCountedFutureImpl::MarkCompleteLocked(FutureHandleId id, int error,
                                                    const std::string& error_text,
                                                    std::vector<FutureHandleId>* completed) {
  FutureBacking* backing = FindLocked(id);
  if (backing == nullptr || backing->status != kFutureStatusPending) return;
  backing->status = kFutureStatusComplete;
  backing->error = error;
  backing->error_text = error_text;
  // Taken out: a complete future gets no new proxies, and the callbacks of the ones it has run
  // with the mutex released, while a proxy may go away.
  std::vector<FutureHandleId> proxies = std::move(backing->proxies);
  backing->proxies.clear();
  for (FutureHandleId proxy : proxies) MarkCompleteLocked(proxy, error, error_text, completed);
  completed->push_back(id);
}

void ReferenceCountedFutureImpl::CompleteFuture(const FutureHandle& handle, int error,
                                                const char* error_text) {
  std::vector<FutureHandleId> completed;
  {
    MutexLock lock(mutex_);
    FutureBacking* backing = FindLocked(handle.id());
    if (backing == nullptr) return;
    if (!Check(backing->status == kFutureStatusPending, kCompletePendingCheck)) return;
    MarkCompleteLocked(handle.id(), error, error_text != nullptr ? error_text : "", &completed);
    // Counted in the same step as the status change, so that no one sees the table idle
    // between the two.
    ++callback_runs_;
  }
  // Last: the pass may end with the table deleting itself.
  base::ScopeGuard end_run([this] { EndCallbackRun(); });
  for (FutureHandleId id : completed) RunCallbacks(id);
}

void ReferenceCountedFutureImpl::RunCallbacks(FutureHandleId id) {
  // The future handed to the callbacks; destroyed after them, outside the mutex.
  std::optional<Future> result;
  for (;;) {
    FutureCallbackRecord record;
    {
      // One record at a time, found afresh each round: while a callback runs, others may add
      // or remove callbacks, release the future or complete other futures of this table.
      MutexLock lock(mutex_);
      FutureBacking* backing = FindLocked(id);
      if (backing == nullptr) break;
      if (backing->single_callback != nullptr) {
        record = std::move(*backing->single_callback);
        backing->single_callback.reset();
      } else if (!backing->callbacks.empty()) {
        record = std::move(backing->callbacks.front());
        backing->callbacks.pop_front();
      } else {
        break;
      }
      if (!result.has_value()) result.emplace(this, FutureHandle(id));
    }
    base::ScopeGuard done([this, id, &record] {
      MutexLock lock(mutex_);
      record.FreeUserData();
      DropReferenceLocked(id);
    });
    record.Run(*result);
  }
}

void ReferenceCountedFutureImpl::EndCallbackRun() {
  bool destroy = false;
  {
    MutexLock lock(mutex_);
    --callback_runs_;
    destroy =
        callback_runs_ == 0 && (destroy_requested_ || (delete_when_idle_ && !AnyPendingLocked()));
  }
  // Only after every pass has ended: no thread is inside the table any more.
  if (destroy) delete this;
}

void ReferenceCountedFutureImpl::SetContextData(const FutureHandle& handle, void* context_data,
                                                FreeFunction delete_fn) {
  Check((delete_fn != nullptr) || (context_data == nullptr), kSetContextDataCheck);
  MutexLock lock(mutex_);
  FutureBacking* backing = FindLocked(handle.id());
  if (backing == nullptr) {
    // The table was given the data to own; with nowhere to keep it, it is freed now.
    FreeContextData(context_data, delete_fn);
    return;
  }
  void* previous = std::exchange(backing->context_data, context_data);
  FreeFunction previous_delete_fn = std::exchange(backing->context_data_delete_fn, delete_fn);
  if (previous != context_data) FreeContextData(previous, previous_delete_fn);
}

Future ReferenceCountedFutureImpl::LatestFuture(int operation) {
  MutexLock lock(mutex_);
  if (operation < 0 || static_cast<size_t>(operation) >= last_results_.size()) return Future();
  FutureHandleId id = last_results_[static_cast<size_t>(operation)].handle().id();
  FutureBacking* source = FindLocked(id);
  if (source == nullptr) return Future();
  if (source->status != kFutureStatusPending) return Future(this, FutureHandle(id));
  auto proxy = std::make_unique<FutureBacking>();
  proxy->data = source->data;
  proxy->proxy_source = id;
  FutureHandleId proxy_id = NextIdLocked();
  source->proxies.push_back(proxy_id);
  backings_[proxy_id] = std::move(proxy);
  return Future(this, FutureHandle(proxy_id));
}

bool ReferenceCountedFutureImpl::AnyPendingLocked() const {
  for (const auto& entry : backings_) {
    if (entry.second->status == kFutureStatusPending) return true;
  }
  return false;
}

bool ReferenceCountedFutureImpl::IsRunningCallback() const {
  MutexLock lock(mutex_);
  return callback_runs_ > 0;
}

bool ReferenceCountedFutureImpl::IsSafeToDelete() const {
  MutexLock lock(mutex_);
  return callback_runs_ == 0 && !AnyPendingLocked();
}

bool ReferenceCountedFutureImpl::IsReferencedExternally() const {
  MutexLock lock(mutex_);
  int64_t references = 0;
  for (const auto& entry : backings_) references += entry.second->reference_count;
  int64_t last_results = 0;
  for (const Future& last_result : last_results_) {
    if (last_result.handle().id() != 0) ++last_results;
  }
  return references > last_results;
}

void ReferenceCountedFutureImpl::MarkForDeleteWhenIdle() {
  MutexLock lock(mutex_);
  delete_when_idle_ = true;
}

void ReferenceCountedFutureImpl::Destroy() {
  {
    MutexLock lock(mutex_);
    if (callback_runs_ > 0) {
      // The thread that ends the last pass deletes the table (EndCallbackRun).
      destroy_requested_ = true;
      return;
    }
  }
  delete this;
}

void ReferenceCountedFutureImpl::SetNextHandleIdForTesting(FutureHandleId id) {
  MutexLock lock(mutex_);
  next_id_ = id;
}

}  // namespace firebase
