#include "firebase/core/registry_mutex.h"

#include "base/no_destructor.h"

namespace firebase {

Mutex& RegistryMutex() {
  static base::NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}

namespace {

// Forces the mutex into being during static initialisation, before any thread can race for
// it; users still go through `RegistryMutex`, which is safe from any static initialiser.
[[maybe_unused]] Mutex& g_registry_mutex = RegistryMutex();

}  // namespace
}  // namespace firebase
