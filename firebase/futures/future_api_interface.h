#ifndef FIREBASE_FUTURES_FUTURE_API_INTERFACE_H_
#define FIREBASE_FUTURES_FUTURE_API_INTERFACE_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstdint>
#include <functional>
#include <string>

#include "firebase/futures/future_handle.h"

namespace firebase {

class Future;

// The state of one asynchronous result. The values are part of the interface.
enum FutureStatus : int32_t {
  kFutureStatusComplete = 0,
  kFutureStatusPending = 1,
  // The handle has no backing: never issued, released, or its table is gone.
  kFutureStatusUnknownHandle = 2,
};

// The error text of a future that has no backing. Applications compare error texts against it
// and it has always read so: the text must not change.
inline constexpr char kInvalidFutureErrorText[] = "Invalid Future";

// A completion callback with user data; `result` is a future on the completed operation.
using CompletionCallback = void (*)(const Future& result, void* user_data);
// A completion callback as a function object.
using CompletionFunction = std::function<void(const Future& result)>;
// Frees the user data of a completion callback, or the result or context data of a future.
using FreeFunction = void (*)(void* data);

// Names one registered completion callback, for removing it again. Empty (`serial` 0) when the
// callback ran at once or was discarded.
struct CompletionCallbackToken {
  CompletionCallback function = nullptr;
  void* user_data = nullptr;
  FreeFunction user_data_free = nullptr;
  // Identifies the registration within its table; two registrations of the same function and
  // user data get different serials.
  uint64_t serial = 0;

  bool empty() const { return serial == 0; }
};

// What a `Future` and a `FutureHandle` need from the table that issued them. The order of the
// operations is part of the interface. Every operation takes a handle, of which only the id
// counts; an id without a backing gets the documented "unknown" answer, never a failure.
class FutureApiInterface {
 public:
  virtual ~FutureApiInterface() = default;

  virtual void AddHandleReference(const FutureHandle& handle) = 0;
  virtual void DropHandleReference(const FutureHandle& handle) = 0;
  virtual FutureStatus GetFutureStatus(const FutureHandle& handle) const = 0;
  // -1 for an unknown handle.
  virtual int GetFutureErrorCode(const FutureHandle& handle) const = 0;
  // "Invalid Future" for an unknown handle.
  virtual std::string GetFutureErrorText(const FutureHandle& handle) const = 0;
  // The result data once the future is complete, else null.
  virtual void* GetFutureData(const FutureHandle& handle) const = 0;
  // Registers `function` to run once the future completes, in the single slot (replacing the
  // callback there) or appended to the list. Ownership of `user_data` passes here:
  // `user_data_free` (may be null) frees it after the callback ran, was removed or discarded.
  virtual CompletionCallbackToken AddCompletionFn(const FutureHandle& handle,
                                                  CompletionCallback function, void* user_data,
                                                  FreeFunction user_data_free, bool single) = 0;
  virtual void RemoveCompletionFn(const FutureHandle& handle,
                                  const CompletionCallbackToken& token) = 0;
  virtual CompletionCallbackToken AddCompletionFunction(const FutureHandle& handle,
                                                        CompletionFunction function,
                                                        bool single) = 0;
  // Lists `future` so that the table releases it when the table goes away first.
  virtual void TrackFuture(Future* future) = 0;
  virtual void UntrackFuture(Future* future) = 0;
};

}  // namespace firebase

#endif  // FIREBASE_FUTURES_FUTURE_API_INTERFACE_H_
