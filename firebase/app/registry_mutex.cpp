#include "firebase/app/registry_mutex.h"

#include "firebase/support/no_destructor.h"

namespace firebase {

Mutex& RegistryMutex() {
  static NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}

namespace {

// Forces the mutex into being during static initialisation, before any thread can race for
// it; users still go through `RegistryMutex`, which is safe from any static initialiser.
[[maybe_unused]] Mutex& g_registry_mutex = RegistryMutex();

}  // namespace
}  // namespace firebase
