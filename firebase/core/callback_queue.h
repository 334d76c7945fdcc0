#ifndef FIREBASE_CORE_CALLBACK_QUEUE_H_
#define FIREBASE_CORE_CALLBACK_QUEUE_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <memory>

#include "firebase/core/callback.h"

namespace firebase {

// The process-wide callback module: callbacks queued from any thread and run, in arrival
// order, by the application thread that calls `RunPendingCallbacks`. The module is
// reference-counted: every registered app holds one reference and every queued callback one
// until it has been dispatched. The queue comes into being when the count leaves zero and is
// destroyed, with whatever is still pending, when it returns to zero.
//
// Lock order: the registry mutex (registry_mutex.h) may be held when these functions are
// called, never taken inside them; inside them the module mutex comes before the queue mutex,
// and that before the execution mutex of the entries. Callbacks run with no runtime lock
// held; a callback's destructor may run under the module or queue mutex.

// One queued callback. The queue owns it; the pointer is a handle for `CancelCallback` and is
// only valid until the callback has been dispatched or discarded.
class CallbackEntry;

void AcquireCallbackModule();
// Drops one reference. With `flush`, first discards every pending callback (releasing the
// reference each one held); waiters of discarded callbacks are released.
void ReleaseCallbackModule(bool flush = false);
bool IsCallbackModuleActive();

// Queues `callback` for the dispatching thread; returns its handle.
CallbackEntry* QueueCallback(std::unique_ptr<Callback> callback);
// Runs `callback` on the dispatching thread and returns once it has run or been discarded. On
// the dispatching thread itself it runs at once.
void QueueCallbackAndWait(std::unique_ptr<Callback> callback);
// On the dispatching thread runs `callback` at once and returns null; elsewhere queues it.
CallbackEntry* QueueOrRunCallback(std::unique_ptr<Callback> callback);
// Discards the callback of a handle that has not been dispatched yet.
void CancelCallback(CallbackEntry* handle);
// Runs every queued callback, including those queued meanwhile, on the calling thread, which
// becomes the dispatching thread. Does nothing while the module is inactive.
void RunPendingCallbacks();

}  // namespace firebase

#endif  // FIREBASE_CORE_CALLBACK_QUEUE_H_
