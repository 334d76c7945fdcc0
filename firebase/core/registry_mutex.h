#ifndef FIREBASE_CORE_REGISTRY_MUTEX_H_
#define FIREBASE_CORE_REGISTRY_MUTEX_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include "firebase/support/mutex.h"

namespace firebase {

// The recursive registry mutex: it guards the app registry and the library registry, and is
// the outermost lock of the runtime. The callback-module, initializer-registry and
// cleanup-registry mutexes may be taken while it is held, never the other way round.
//
// It is built during static initialisation and never destroyed, so it can be used before
// `main`, from other static initialisers and from threads that outlive `main`.
Mutex& RegistryMutex();

}  // namespace firebase

#endif  // FIREBASE_CORE_REGISTRY_MUTEX_H_
