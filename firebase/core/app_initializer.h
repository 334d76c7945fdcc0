#ifndef FIREBASE_CORE_APP_INITIALIZER_H_
#define FIREBASE_CORE_APP_INITIALIZER_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstdint>
#include <map>
#include <string>

namespace firebase {

class App;

// A feature module's request to be told when an app is created or destroyed. Owned by the
// registering module (typically a static object that outlives every app); the process-wide
// initializer registry keeps a pointer to it under its name.
struct AppInitializerEntry {
  const char* name;
  // Returns the module's result code for the app; may be null.
  int32_t (*on_app_created)(App* app);
  // May be null.
  void (*on_app_destroyed)(App* app);
  bool enabled;
};

// Adds `entry` under its name; an entry of the same name registered before is kept.
void RegisterAppInitializer(AppInitializerEntry* entry);

// Calls `on_app_created` of every enabled entry in ascending name order and stores each
// result (0 for an entry without one) under the entry's name in `results`, which is emptied
// first. The app registry calls it while adding `app`, holding the registry mutex.
void RunAppInitializers(App* app, std::map<std::string, int32_t>* results);

// Calls `on_app_destroyed` of every enabled entry in ascending name order. The app registry
// calls it while removing `app`, holding the registry mutex.
void RunAppTeardowns(App* app);

void SetAllAppInitializersEnabled(bool enabled);
void SetAppInitializerEnabled(const char* name, bool enabled);
// False for an unknown name.
bool IsAppInitializerEnabled(const char* name);

// `prefix`, `address` as "0x" and 16 hexadecimal digits, "_" and a process-wide counter that
// grows with each call, so two calls never give the same text.
std::string MakeUniqueId(const char* prefix, const void* address);

namespace internal {

// Removes the entry registered under `name`, if any. Registrations are meant to last for the
// process; this lets tests leave the process-wide registry as they found it.
void UnregisterAppInitializer(const char* name);

}  // namespace internal

}  // namespace firebase

#endif  // FIREBASE_CORE_APP_INITIALIZER_H_
