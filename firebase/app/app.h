#ifndef FIREBASE_APP_APP_H_
#define FIREBASE_APP_APP_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "firebase/core/app_options.h"
#include "firebase/core/cleanup_registry.h"
#include "firebase/core/logger.h"
#include "firebase/heartbeat/date_provider.h"
#include "firebase/heartbeat/heartbeat_controller.h"

namespace firebase {

// The name under which an app becomes the default app. Stored in heartbeat file names and
// sent to the Dart side, so it is kept byte for byte.
inline constexpr char kDefaultAppName[] = "__FIRAPP_DEFAULT";

// One named Firebase app: its name, the options it was created with and the per-app machinery
// the runtime attaches to it, above all its heartbeat controller.
//
// Made only by `CreateApp` and owned by the caller that created it (the registry keeps a plain
// pointer); destroying it takes it out of the registry. Any thread may read it. Destroy it on
// a thread that does not hold the registry mutex: its heartbeat controller waits for a
// recording that needs that mutex.
class App {
 public:
  ~App();

  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The registry key: the name as it was created, up to its first NUL byte.
  const char* name() const { return name_.c_str(); }
  // The validated copy of the options made at creation.
  const AppOptions& options() const { return options_; }
  // Result code of every app initializer run for this app, by initializer name.
  const std::map<std::string, int32_t>& init_results() const { return init_results_; }
  // The app's heartbeat controller; empty when it could not be made. Do not keep the copy past
  // the app: the controller logs through the app's registry entry.
  std::shared_ptr<HeartbeatController> heartbeat_controller() const;

 private:
  friend App* CreateApp(const AppOptions& options, const char* name);
  friend class AppTestPeer;

  // The app's heartbeat controller and the clock it reads today's date from.
  struct HeartbeatHolder {
    // The controller's worker reads `date_provider`: the controller (and with it the worker)
    // has to end before the member below it goes.
    ~HeartbeatHolder() { heartbeat_controller.reset(); }

    std::shared_ptr<HeartbeatController> heartbeat_controller;
    DateProviderImpl date_provider;
  };

  App(std::string name, const AppOptions& options);

  std::string name_;
  AppOptions options_;
  std::map<std::string, int32_t> init_results_;
  std::unique_ptr<HeartbeatHolder> heartbeat_holder_;
};

// The registry's record of one registered app. Owned by the registry from `AddApp` to
// `RemoveApp`; fields are destroyed logger first, then cleanup registry.
struct AppEntry {
  explicit AppEntry(App* registered_app);

  App* app;
  // Attached to `app` as its owner: feature objects that depend on the app clean up here.
  CleanupRegistry cleanup;
  // Child of the process-wide SystemLogger at level Verbose; the app's heartbeat logs here.
  Logger logger;
};

// Creates the app `name` (NUL-terminated; the runtime's names end at their first NUL byte)
// from `options`, completing missing required options from the default configuration files,
// registers it, and schedules today's heartbeat. Returns the new app, which the caller owns;
// or, when `name` is registered already, that app, unchanged (logged at Error); or null when
// the required options are still missing (logged) or `name` is null.
//
// Runs entirely under the registry mutex, so creating one name from several threads at once
// gives each of them the one registered app.
[[nodiscard]] App* CreateApp(const AppOptions& options, const char* name);
// `CreateApp` under `kDefaultAppName`.
[[nodiscard]] App* CreateDefaultApp(const AppOptions& options);
// `CreateApp` under `kDefaultAppName` with the options of the default configuration file;
// null when no file loads.
[[nodiscard]] App* CreateDefaultAppFromConfig();

// The registered app of that name, or null.
App* FindApp(const char* name);
// The Logger of that name's registry entry, or null. Valid while the app is registered.
Logger* FindAppLogger(const char* name);
// Every registered app: the others in ascending (byte-wise) name order, then the default app.
std::vector<App*> ListApps();
// The default app, or null. Reads without locking.
App* DefaultApp();
// The default app, else the app with the smallest name, else null.
App* DefaultOrFirstApp();
// Destroys every registered app, the default app last, as if their creators had. Nobody else
// may destroy them meanwhile. Not under the registry mutex (see App).
void DestroyAllApps();

// Registers `app` under its name, runs the app initializers into `*init_results` and takes a
// reference on the callback module. An app of that name registered already fails the check
// "!existing_app" and gives null. Used by `CreateApp`.
App* AddApp(App* app, std::map<std::string, int32_t>* init_results);
// Unregisters `app`: runs its cleanups and the initializers' teardowns and releases its
// callback-module reference. The last app takes the app map, the callback queue and the
// library registry with it. Only `app` itself is removed: another app registered under the
// same name stays. Used by the App destructor.
void RemoveApp(App* app);

}  // namespace firebase

#endif  // FIREBASE_APP_APP_H_
