#include "firebase/app/registry_mutex.h"

namespace firebase {

Mutex& RegistryMutex() {
  // Never destroyed: registries may be used by late destructors and other threads.
  static Mutex* mutex = new Mutex(Mutex::kModeRecursive);
  return *mutex;
}

namespace {

// Forces the mutex into being during static initialisation, before any thread can race for
// it; users still go through `RegistryMutex`, which is safe from any static initialiser.
[[maybe_unused]] Mutex& g_registry_mutex = RegistryMutex();

}  // namespace
}  // namespace firebase
