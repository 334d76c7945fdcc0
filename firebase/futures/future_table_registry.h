#ifndef FIREBASE_FUTURES_FUTURE_TABLE_REGISTRY_H_
#define FIREBASE_FUTURES_FUTURE_TABLE_REGISTRY_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstddef>

#include "firebase/futures/reference_counted_future_impl.h"

namespace firebase {

// The process-wide registry of futures tables, one per owning object, keyed by the owner's
// address. The registry owns the tables. Any thread may call these functions; they run under
// the registry's own recursive mutex, which is never held while a table's mutex is taken.

// The table of `owner`, created with `operation_count` operations on the first request (later
// requests get the existing table whatever count they give).
ReferenceCountedFutureImpl* GetOrCreateFutureTable(void* owner, size_t operation_count);

// Forgets the table of `owner` and destroys it (see ReferenceCountedFutureImpl::Destroy: from
// inside one of its callbacks, the destruction waits until the callbacks have finished). Does
// nothing for an owner without a table.
void DeleteFutureTable(void* owner);

}  // namespace firebase

#endif  // FIREBASE_FUTURES_FUTURE_TABLE_REGISTRY_H_
