#include "firebase/core/app_initializer.h"

#include <atomic>
#include <cstdio>

#include "base/no_destructor.h"
#include "firebase/core/log.h"
#include "firebase/support/mutex.h"

namespace firebase {
namespace {

using InitializerMap = std::map<std::string, AppInitializerEntry*>;

// Never destroyed: modules may register from static initialisers of any translation unit.
Mutex& InitializerMutex() {
  static base::NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}

// Built during static initialisation, before any thread can race for it.
[[maybe_unused]] Mutex& g_initializer_mutex = InitializerMutex();

// Created by the first registration, never freed.
InitializerMap* g_initializers GUARDED_BY(InitializerMutex()) = nullptr;

std::atomic<int> g_unique_id_counter{0};

}  // namespace

void RegisterAppInitializer(AppInitializerEntry* entry) {
  // Locked although registration normally happens before the first app: a module registering
  // later would otherwise change the map under a running `RunAppInitializers`.
  MutexLock lock(InitializerMutex());
  if (g_initializers == nullptr) g_initializers = new InitializerMap();
  if (g_initializers->count(entry->name) != 0) {
    LogWarning("%s is already registered for callbacks on app initialization,  ignoring.",
               entry->name);
    return;
  }
  LogDebug("Registered app initializer %s (enabled: %d)", entry->name, entry->enabled ? 1 : 0);
  (*g_initializers)[entry->name] = entry;
}

void RunAppInitializers(App* app, std::map<std::string, int32_t>* results) {
  results->clear();
  // Taken inside the registry mutex that the app registry holds here: registry mutex, then
  // initializer mutex.
  MutexLock lock(InitializerMutex());
  if (g_initializers == nullptr) return;
  for (const auto& item : *g_initializers) {
    AppInitializerEntry* entry = item.second;
    if (!entry->enabled) continue;
    int32_t result = entry->on_app_created != nullptr ? entry->on_app_created(app) : 0;
    (*results)[item.first] = result;
  }
}

void RunAppTeardowns(App* app) {
  // Registry mutex (held by the app registry), then initializer mutex.
  MutexLock lock(InitializerMutex());
  if (g_initializers == nullptr) return;
  for (const auto& item : *g_initializers) {
    AppInitializerEntry* entry = item.second;
    if (entry->enabled && entry->on_app_destroyed != nullptr) entry->on_app_destroyed(app);
  }
}

void SetAllAppInitializersEnabled(bool enabled) {
  MutexLock lock(InitializerMutex());
  if (g_initializers == nullptr) return;
  LogDebug("%s all app initializers", enabled ? "Enabling" : "Disabling");
  for (const auto& item : *g_initializers) {
    LogDebug("%s %s", enabled ? "Enable" : "Disable", item.first.c_str());
    item.second->enabled = enabled;
  }
}

void SetAppInitializerEnabled(const char* name, bool enabled) {
  MutexLock lock(InitializerMutex());
  if (g_initializers == nullptr) return;
  auto it = g_initializers->find(name);
  if (it == g_initializers->end()) {
    LogDebug("App initializer %s not found, failed to enable.", name);
    return;
  }
  LogDebug("%s app initializer %s", enabled ? "Enabling" : "Disabling", name);
  it->second->enabled = enabled;
}

bool IsAppInitializerEnabled(const char* name) {
  MutexLock lock(InitializerMutex());
  if (g_initializers == nullptr) return false;
  auto it = g_initializers->find(name);
  return it != g_initializers->end() && it->second->enabled;
}

std::string MakeUniqueId(const char* prefix, const void* address) {
  const char* const kFormat = "%s0x%016llx_%d";
  int counter = g_unique_id_counter.fetch_add(1);
  auto value = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address));
  int length = std::snprintf(nullptr, 0, kFormat, prefix, value, counter);
  if (length < 0) return std::string();
  std::string id(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(&id[0], id.size(), kFormat, prefix, value, counter);
  id.resize(static_cast<size_t>(length));
  return id;
}

namespace internal {

void UnregisterAppInitializer(const char* name) {
  MutexLock lock(InitializerMutex());
  if (g_initializers != nullptr) g_initializers->erase(name);
}

}  // namespace internal

}  // namespace firebase
