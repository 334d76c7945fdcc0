#include "firebase/app/app.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "firebase/core/app_initializer.h"
#include "firebase/core/callback_queue.h"
#include "firebase/core/config_loader.h"
#include "firebase/core/library_registry.h"
#include "firebase/core/log.h"
#include "firebase/core/registry_mutex.h"
#include "firebase/support/mutex.h"
#include "firebase/support/semaphore.h"

namespace firebase {
namespace {

// The log lines of app creation and removal. Log readers and support scripts match on them,
// so they are kept byte for byte; only the API key is shown masked (MaskedKey).
constexpr char kAlreadyCreatedFormat[] = "App %s already created, options will not be applied.";
constexpr char kCreatingFormat[] = "Creating Firebase App %s for %s";
constexpr char kValidatingSemaphore[] = "Validating semaphore creation.";
constexpr char kAddedFormat[] =
    "Added app name=%s: options, api_key=%s, app_id=%s, database_url=%s, "
    "messaging_sender_id=%s, storage_bucket=%s, project_id=%s (0x%08x)";
constexpr char kDeletingFormat[] = "Deleting app %s (0x%08x)";
// The runtime's version as its creation line names it; the same version as the "fire-cpp"
// entry of the library registry.
constexpr char kRuntimeVersionText[] = "Firebase C++ 13.11.0";

using AppMap = std::map<std::string, std::unique_ptr<AppEntry>>;

// Created by the first add, deleted when the last app is removed.
AppMap* g_apps GUARDED_BY(RegistryMutex()) = nullptr;
// Written under the registry mutex; atomic because DefaultApp reads it without the lock.
std::atomic<App*> g_default_app{nullptr};

// The API key as a log line shows it: its length, behind at most its first four characters
// (no more than a quarter of a short key, and only plain printable characters), so that a line
// tells keys apart without giving one away. An empty key stays empty.
std::string MaskedKey(const char* key) {
  size_t length = std::strlen(key);
  if (length == 0) return std::string();
  size_t shown = 0;
  while (shown < 4 && shown < length / 4 && key[shown] > ' ' && key[shown] <= '~') ++shown;
  return std::string(key, shown) + "... (" + std::to_string(length) + " bytes)";
}

// The low 32 bits of an address, as the log lines show it.
unsigned int LowAddressBits(const void* address) {
  return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(address) & 0xffffffffu);
}

App* FindAppLocked(const std::string& name) REQUIRES(RegistryMutex()) {
  if (g_apps == nullptr) return nullptr;
  auto it = g_apps->find(name);
  return it != g_apps->end() ? it->second->app : nullptr;
}

Logger* FindAppLoggerLocked(const std::string& name) REQUIRES(RegistryMutex()) {
  if (g_apps == nullptr) return nullptr;
  auto it = g_apps->find(name);
  return it != g_apps->end() ? &it->second->logger : nullptr;
}

App* AddAppLocked(App* app, std::map<std::string, int32_t>* init_results)
    REQUIRES(RegistryMutex()) {
  const std::string name = app->name();
  App* existing_app = FindAppLocked(name);
  if (!AssertLogged(!existing_app)) return nullptr;

  if (name == kDefaultAppName) g_default_app = app;
  if (g_apps == nullptr) g_apps = new AppMap();
  (*g_apps)[name] = std::make_unique<AppEntry>(app);

  const AppOptions& options = app->options();
  LogDebug(kAddedFormat, app->name(), MaskedKey(options.api_key()).c_str(), options.app_id(),
           options.database_url(), options.messaging_sender_id(), options.storage_bucket(),
           options.project_id(), LowAddressBits(app));
  AcquireCallbackModule();
  RunAppInitializers(app, init_results);
  return app;
}

// Checks that the system can make a semaphore of the largest count, as the runtime's queues
// need; the result is not examined.
void ValidateSemaphoreCreation() {
  LogDebug(kValidatingSemaphore);
  try {
    Semaphore probe(0);
  } catch (const std::system_error&) {
    // Not examined: a queue that needs a semaphore reports its own failure.
  }
}

// Steps 9 to 11 of creation: the controller logs through the app's entry, so the app must be
// registered. A controller that cannot be made or started costs the app its heartbeats, not
// its existence.
void StartHeartbeat(App* app, const std::string& storage_key,
                    std::shared_ptr<HeartbeatController>* controller,
                    const DateProvider& date_provider) REQUIRES(RegistryMutex()) {
  Logger* logger = FindAppLoggerLocked(app->name());
  if (logger == nullptr) return;
  try {
    *controller = std::make_shared<HeartbeatController>(storage_key, *logger, date_provider);
    (*controller)->RecordHeartbeat();
  } catch (const std::exception& exception) {
    LogError("Unable to record the heartbeat of app %s: %s", app->name(), exception.what());
  }
}

}  // namespace

AppEntry::AppEntry(App* registered_app)
    : app(registered_app), logger(&SystemLogger::GetInstance()) {
  cleanup.AttachOwner(registered_app);
}

App::App(std::string name, const AppOptions& options)
    : name_(std::move(name)),
      options_(options),
      heartbeat_holder_(std::make_unique<HeartbeatHolder>()) {}

App::~App() {
  // The heartbeat goes first: its controller waits for a recording that may still be due, and
  // that recording logs through the registry entry and reads the user agent, both of which go
  // with the removal when this is the last app.
  heartbeat_holder_.reset();
  RemoveApp(this);
}

std::shared_ptr<HeartbeatController> App::heartbeat_controller() const {
  return heartbeat_holder_ != nullptr ? heartbeat_holder_->heartbeat_controller : nullptr;
}

App* CreateApp(const AppOptions& options, const char* name) {
  if (name == nullptr) {
    LogError("An app cannot be created without a name.");
    return nullptr;
  }
  // Held from the existence check to the end: two threads creating one name at once must
  // both get the one app that ends up registered.
  MutexLock lock(RegistryMutex());
  if (App* existing = FindAppLocked(name)) {
    LogError(kAlreadyCreatedFormat, name);
    return existing;
  }
  LogDebug(kCreatingFormat, name, kRuntimeVersionText);
  ValidateSemaphoreCreation();

  AppOptions completed = options;
  if (!CompleteRequiredOptions(&completed)) return nullptr;
  RegisterBuiltinLibraries(nullptr);

  std::unique_ptr<App> app(new App(name, completed));
  const std::string storage_key = std::string(completed.package_name()) + "." + name;
  if (AddAppLocked(app.get(), &app->init_results_) == nullptr) return nullptr;
  StartHeartbeat(app.get(), storage_key, &app->heartbeat_holder_->heartbeat_controller,
                 app->heartbeat_holder_->date_provider);
  return app.release();
}

App* CreateDefaultApp(const AppOptions& options) { return CreateApp(options, kDefaultAppName); }

App* CreateDefaultAppFromConfig() {
  AppOptions options;
  if (LoadDefaultConfig(&options) == nullptr) return nullptr;
  return CreateApp(options, kDefaultAppName);
}

App* FindApp(const char* name) {
  if (name == nullptr) return nullptr;
  MutexLock lock(RegistryMutex());
  return FindAppLocked(name);
}

Logger* FindAppLogger(const char* name) {
  if (name == nullptr) return nullptr;
  MutexLock lock(RegistryMutex());
  return FindAppLoggerLocked(name);
}

std::vector<App*> ListApps() {
  std::vector<App*> apps;
  MutexLock lock(RegistryMutex());
  if (g_apps == nullptr) return apps;
  apps.reserve(g_apps->size());
  App* default_app = nullptr;
  for (const auto& entry : *g_apps) {
    if (entry.second->app == g_default_app) {
      default_app = entry.second->app;
    } else {
      apps.push_back(entry.second->app);
    }
  }
  if (default_app != nullptr) apps.push_back(default_app);
  return apps;
}

App* DefaultApp() { return g_default_app; }

App* DefaultOrFirstApp() {
  if (App* default_app = g_default_app) return default_app;
  MutexLock lock(RegistryMutex());
  if (g_apps == nullptr || g_apps->empty()) return nullptr;
  return g_apps->begin()->second->app;
}

void DestroyAllApps() {
  // Collected under the lock, destroyed outside it: each app's heartbeat controller waits for
  // its worker, whose recording needs the registry mutex.
  std::vector<App*> apps = ListApps();
  for (App* app : apps) delete app;
}

App* AddApp(App* app, std::map<std::string, int32_t>* init_results) {
  MutexLock lock(RegistryMutex());
  return AddAppLocked(app, init_results);
}

void RemoveApp(App* app) {
  MutexLock lock(RegistryMutex());
  if (g_apps == nullptr) return;
  auto it = g_apps->find(app->name());
  // An app that was never registered (another one got its name first) took no callback-module
  // reference and must leave the registered one alone.
  if (it == g_apps->end() || it->second->app != app) return;

  LogDebug(kDeletingFormat, app->name(), LowAddressBits(app));
  it->second->cleanup.RunCleanups();
  RunAppTeardowns(app);
  g_apps->erase(it);
  if (g_default_app == app) g_default_app = nullptr;

  if (!g_apps->empty()) {
    ReleaseCallbackModule(false);
    return;
  }
  delete g_apps;
  g_apps = nullptr;
  ReleaseCallbackModule(true);
  DeleteLibraryRegistry();
}

}  // namespace firebase
