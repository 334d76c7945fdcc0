#ifndef FIREBASE_CORE_CLEANUP_REGISTRY_H_
#define FIREBASE_CORE_CLEANUP_REGISTRY_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <map>
#include <vector>

#include "base/thread_annotations.h"
#include "firebase/support/mutex.h"

namespace firebase {

// Functions that make objects safe when the longer-lived owner they depend on (an app, a
// futures table) goes away. Each object registers one function; `RunCleanups` calls every
// function once, in ascending object address order. A registry can be found from the address
// of the owner it serves (`ForOwner`) through a process-wide owner map. Owned by whoever owns
// the owner's bookkeeping (the app registry keeps one per app).
//
// Lock order: the registry mutex (registry_mutex.h) may be held when a registry is used (the
// app registry runs an app's cleanups under it), never the other way round. A registry's own
// mutex and the owner-map mutex are not held together, except by cleanup functions, which run
// under their registry's mutex.
class CleanupRegistry {
 public:
  using CleanupFunction = void (*)(void* object);

  CleanupRegistry();
  // Runs the cleanups (unless already run) and detaches every owner.
  ~CleanupRegistry();

  CleanupRegistry(const CleanupRegistry&) = delete;
  CleanupRegistry& operator=(const CleanupRegistry&) = delete;

  // Registers `function` for `object`, replacing the function already registered for it.
  void AddCleanup(void* object, CleanupFunction function);
  void RemoveCleanup(void* object);
  // Calls each registered function once with its object; later calls do nothing. A cleanup
  // function may call back into this registry (the mutex is recursive); entries added after
  // the run are never run.
  void RunCleanups();

  // Maps `owner` to this registry, moving it away from the registry it was attached to.
  void AttachOwner(void* owner);
  void DetachOwner(void* owner);
  void DetachAllOwners();
  // The registry `owner` is attached to, or null.
  static CleanupRegistry* ForOwner(void* owner);

  // Guards the process-wide owner map and every registry's owners. Built during static
  // initialisation and never destroyed: registries may live in static objects. Public so that
  // lock annotations can name it; nothing else takes it.
  static Mutex& OwnerMapMutex();

 private:
  // Removes `owner` from the owner map and from its registry's owners.
  static void UnmapOwner(void* owner) REQUIRES(OwnerMapMutex());

  Mutex mutex_;
  std::map<void*, CleanupFunction> entries_ GUARDED_BY(mutex_);
  bool cleaned_ GUARDED_BY(mutex_) = false;
  std::vector<void*> owners_ GUARDED_BY(OwnerMapMutex());
};

}  // namespace firebase

#endif  // FIREBASE_CORE_CLEANUP_REGISTRY_H_
