#ifndef FIREBASE_FUTURES_FUTURE_H_
#define FIREBASE_FUTURES_FUTURE_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <string>

#include "base/thread_annotations.h"
#include "firebase/futures/future_api_interface.h"
#include "firebase/futures/future_handle.h"
#include "firebase/support/mutex.h"

namespace firebase {

// The caller's view of one asynchronous result: status, error, result data and completion
// callbacks of a backing in a futures table. Owned by whoever holds it; copies share the
// backing, each holding one reference until it is released or destroyed.
//
// A future is listed with its table, which releases it if the table goes away first; from then
// on (as for a default-constructed or released future) it reports the unknown-handle answers:
// status `kFutureStatusUnknownHandle`, error -1, text "Invalid Future", no result.
//
// Any thread may use a future; its own mutex serialises the uses of one object. The table must
// outlive every use of the future on other threads.
//
// Lock order: the future's mutex, then the table's mutex, then the table's cleanup registries.
// The one exception is the table's destruction, which releases its tracked futures from inside
// its registry's cleanups; nothing else may use the table at that point.
class Future {
 public:
  Future();
  // A future on the backing of `handle` in `api`, holding a reference on it.
  Future(FutureApiInterface* api, const FutureHandle& handle);
  ~Future();

  Future(const Future& other);
  Future& operator=(const Future& other);
  Future(Future&& other) noexcept;
  Future& operator=(Future&& other) noexcept;

  // Lets go of the backing; the future reports the unknown-handle answers afterwards. When this
  // drops the last reference, the backing and its data are freed here, with this future's
  // mutex held: free functions must not use this future.
  void Release();

  FutureStatus status() const;
  int error() const;
  std::string error_message() const;
  // The result data once complete, else null. Valid while this future holds the backing.
  const void* result() const;
  // The handle of the backing, without a reference (id 0 when the future holds nothing).
  FutureHandle handle() const;

  // Runs `callback` once the future completes, or at once (on this thread) when it already
  // has; replaces the callback set by an earlier `OnCompletion`. The callback may use this
  // future. See FutureApiInterface::AddCompletionFn for `user_data` and `user_data_free`.
  CompletionCallbackToken OnCompletion(CompletionCallback callback, void* user_data,
                                       FreeFunction user_data_free = nullptr) const;
  CompletionCallbackToken OnCompletion(CompletionFunction callback) const;
  // As `OnCompletion`, but adds to the callbacks instead of replacing; these run after the one
  // set by `OnCompletion`, in the order they were added.
  CompletionCallbackToken AddOnCompletion(CompletionCallback callback, void* user_data,
                                          FreeFunction user_data_free = nullptr) const;
  CompletionCallbackToken AddOnCompletion(CompletionFunction callback) const;
  // Removes a callback that has not run yet, freeing its user data.
  void RemoveOnCompletion(const CompletionCallbackToken& token) const;

 private:
  // A handle holding a reference on the backing (an empty one when the future holds nothing),
  // so that a callback run at once may release this future meanwhile.
  FutureHandle ReferencedHandle() const;
  // What OnCompletion (`single`: replacing the one callback) and AddOnCompletion share.
  CompletionCallbackToken AddCompletion(CompletionCallback callback, void* user_data,
                                        FreeFunction user_data_free, bool single) const;
  CompletionCallbackToken AddCompletion(CompletionFunction callback, bool single) const;
  // Non-recursive: nothing under it calls back into this future.
  mutable Mutex mutex_;
  FutureApiInterface* api_ GUARDED_BY(mutex_) = nullptr;
  // Carries the id only; the reference is held by the future itself while `api_` is set.
  FutureHandle handle_ GUARDED_BY(mutex_);
};

}  // namespace firebase

#endif  // FIREBASE_FUTURES_FUTURE_H_
