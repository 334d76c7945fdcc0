#ifndef FIREBASE_FUTURES_REFERENCE_COUNTED_FUTURE_IMPL_H_
#define FIREBASE_FUTURES_REFERENCE_COUNTED_FUTURE_IMPL_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/thread_annotations.h"
#include "firebase/core/cleanup_registry.h"
#include "firebase/futures/future.h"
#include "firebase/futures/future_api_interface.h"
#include "firebase/futures/future_handle.h"
#include "firebase/support/mutex.h"

namespace firebase {

struct FutureBacking;
struct FutureCallbackRecord;

// The futures table of one object with asynchronous operations: issues handles, counts their
// references, keeps each result (status, error, text, data), runs completion callbacks and
// remembers the latest future of each of its operations. Owned by that object (or by the
// process-wide table registry, future_table_registry.h).
//
// Any thread may use it. One recursive mutex guards it; completion callbacks run with it
// released, so they may complete, add or remove callbacks and release futures of this table.
// Free functions (result data, context data, callback user data) run with it held: they may
// call back into the table on their own thread, but must neither destroy it nor wait for other
// threads that use it.
//
// Lifetime: a table must not be destroyed directly while a completion callback of it runs (or
// while another thread still uses it). From inside a callback, use `Destroy` (or
// `DeleteFutureTable`), which waits for the running callbacks to finish.
//
// Lock order: the table's mutex may be held when one of its cleanup registries' mutexes (or
// the owner-map mutex) is taken, never the other way round; it is taken after the mutex of a
// `Future` on it.
class ReferenceCountedFutureImpl : public FutureApiInterface {
 public:
  // `operation_count` operations, each with room for one last result.
  explicit ReferenceCountedFutureImpl(size_t operation_count);
  // Releases every last result and every future still listed, clears the api of every handle
  // still alive, and frees each backing left over, logging a Warning for each.
  ~ReferenceCountedFutureImpl() override;

  ReferenceCountedFutureImpl(const ReferenceCountedFutureImpl&) = delete;
  ReferenceCountedFutureImpl& operator=(const ReferenceCountedFutureImpl&) = delete;

  void AddHandleReference(const FutureHandle& handle) override;
  void DropHandleReference(const FutureHandle& handle) override;
  FutureStatus GetFutureStatus(const FutureHandle& handle) const override;
  int GetFutureErrorCode(const FutureHandle& handle) const override;
  std::string GetFutureErrorText(const FutureHandle& handle) const override;
  void* GetFutureData(const FutureHandle& handle) const override;
  CompletionCallbackToken AddCompletionFn(const FutureHandle& handle, CompletionCallback function,
                                          void* user_data, FreeFunction user_data_free,
                                          bool single) override;
  void RemoveCompletionFn(const FutureHandle& handle,
                          const CompletionCallbackToken& token) override;
  CompletionCallbackToken AddCompletionFunction(const FutureHandle& handle,
                                                CompletionFunction function, bool single) override;
  void TrackFuture(Future* future) override;
  void UntrackFuture(Future* future) override;

  // A new pending future of `operation` (an index below the operation count, or any other
  // value for a future that is not remembered as a last result). The table owns `data` from
  // now on and frees it with `data_delete_fn` when the last backing using it goes.
  FutureHandle AllocFuture(int operation, void* data = nullptr,
                           FreeFunction data_delete_fn = nullptr);
  // Completes a pending future (and the proxies following it) and runs its callbacks on this
  // thread. A null `error_text` counts as empty. Completing a future twice is an internal
  // error: it is reported and the first result stays.
  void CompleteFuture(const FutureHandle& handle, int error, const char* error_text);
  // Attaches `context_data`, owned by the table from now on and freed with `delete_fn`.
  void SetContextData(const FutureHandle& handle, void* context_data, FreeFunction delete_fn);
  // The last result of `operation`. While it is pending, a proxy instead: a future of its own
  // that completes together with it and shares its result data, so the caller holds no
  // reference on the last result itself. An invalid future for an operation without one.
  Future LatestFuture(int operation);

  // Whether a completion pass (the callbacks of a completed future) is under way.
  bool IsRunningCallback() const;
  // No future is pending and no callbacks are running.
  bool IsSafeToDelete() const;
  // Futures, handles or callbacks other than the last results hold references.
  bool IsReferencedExternally() const;
  // The caller gives up the table: it deletes itself at the end of the first completion pass
  // that leaves it idle (`IsSafeToDelete`). The table must have been created with new.
  void MarkForDeleteWhenIdle();
  // Deletes the table: at once, or, while a completion pass is under way (for example when
  // called from inside a callback), when the last pass ends. The table must have been created
  // with new; the caller must not use it afterwards.
  void Destroy();

  // Lets tests reach the largest id without issuing 2^64 futures.
  void SetNextHandleIdForTesting(FutureHandleId id);

 private:
  FutureBacking* FindLocked(FutureHandleId id) const REQUIRES(mutex_);
  FutureHandleId NextIdLocked() REQUIRES(mutex_);
  void DropReferenceLocked(FutureHandleId id) REQUIRES(mutex_);
  // Takes the backing out of the map and frees it (and its callbacks' user data).
  void DestroyBackingLocked(FutureHandleId id) REQUIRES(mutex_);
  // Marks `id` and the proxies following it complete; appends the ids whose callbacks must run
  // (proxies first) to `completed`.
  void MarkCompleteLocked(FutureHandleId id, int error, const std::string& error_text,
                          std::vector<FutureHandleId>* completed) REQUIRES(mutex_);
  CompletionCallbackToken AddCompletion(FutureHandleId id, FutureCallbackRecord record,
                                        bool single);
  // Runs the callbacks of the completed future `id`, one at a time, each with the mutex
  // released; called inside a completion pass.
  void RunCallbacks(FutureHandleId id);
  // Ends a completion pass; the last one to end carries out a deletion asked for meanwhile.
  void EndCallbackRun();
  bool AnyPendingLocked() const REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::map<FutureHandleId, std::unique_ptr<FutureBacking>> backings_ GUARDED_BY(mutex_);
  FutureHandleId next_id_ GUARDED_BY(mutex_) = 1;
  std::vector<Future> last_results_ GUARDED_BY(mutex_);
  // Releases the futures listed with `TrackFuture` when the table goes away.
  CleanupRegistry future_registry_;
  // Clears the api of the handles still alive when the table goes away; attached to the
  // table's address, where each handle finds it.
  CleanupRegistry handle_registry_;
  // Completion passes under way, on any thread. A count, not a flag: passes may nest (a
  // callback completing another future) and run on several threads at once.
  int callback_runs_ GUARDED_BY(mutex_) = 0;
  bool delete_when_idle_ GUARDED_BY(mutex_) = false;
  // `Destroy` was called during a completion pass.
  bool destroy_requested_ GUARDED_BY(mutex_) = false;
  // Tells callback registrations apart, so that a token removes exactly its own.
  uint64_t next_callback_serial_ GUARDED_BY(mutex_) = 1;
};

}  // namespace firebase

#endif  // FIREBASE_FUTURES_REFERENCE_COUNTED_FUTURE_IMPL_H_
