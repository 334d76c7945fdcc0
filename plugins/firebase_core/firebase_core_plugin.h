#ifndef PLUGINS_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_
#define PLUGINS_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <functional>
#include <optional>
#include <string>

#include "firebase/app/app.h"
#include "firebase/core/app_options.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/plugin.h"
#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"
#include "plugins/firebase_core/error_or.h"
#include "plugins/firebase_core/firebase_app_host_api.h"
#include "plugins/firebase_core/firebase_core_host_api.h"
#include "plugins/firebase_core/flutter_error.h"

namespace firebase_core_windows {

// The library entry the plugin adds to the runtime's user agent. Sent with every heartbeat, so
// kept byte for byte.
inline constexpr char kLibraryName[] = "zezivad-ovev-irid";
inline constexpr char kLibraryVersion[] = "4.14.0";

// Error codes of the plugin's own answers; the Dart side matches on them.
// initializeApp: the required options (apiKey, appId, projectId) are missing even after the
// default configuration file.
inline constexpr char kInvalidOptionsCode[] = "invalid-options";
// optionsFromResource: no default configuration file could be loaded.
inline constexpr char kOptionsNotFoundCode[] = "options-not-found";

// The native side of the Firebase Core channels: creates apps of the runtime from the options
// the Dart side sends, lists the apps that exist and answers the per-app switches.
//
// Made by `RegisterWithRegistrar`, which binds the six channels to it and hands it to the
// registrar; the registrar owns it from then on, and the channel handlers hold plain pointers
// to it. Every operation runs on the platform thread and answers at once. Failures to create an
// app are answered with a `FlutterError`; apps are never destroyed by the plugin.
class FirebaseCorePlugin : public flutter::Plugin,
                           public FirebaseCoreHostApi,
                           public FirebaseAppHostApi {
 public:
  // Starts the runtime's logging of support code (`InstallSupportLogHook`), binds the six
  // channels of `registrar`'s messenger to a new plugin, hands the plugin to the registrar and
  // records the plugin's library version with the runtime. A second call on the same messenger
  // rebinds the channels to the newer plugin.
  static void RegisterWithRegistrar(flutter::PluginRegistrarWindows* registrar);

  FirebaseCorePlugin() = default;
  ~FirebaseCorePlugin() override = default;

  // FirebaseCoreHostApi.
  void InitializeApp(const std::string& app_name, const CoreFirebaseOptions& initialize_app_request,
                     std::function<void(ErrorOr<CoreInitializeResponse> reply)> result) override;
  void InitializeCore(std::function<void(ErrorOr<flutter::EncodableList> reply)> result) override;
  void OptionsFromResource(std::function<void(ErrorOr<CoreFirebaseOptions> reply)> result) override;

  // FirebaseAppHostApi. Nothing is stored: the switches have no effect on this platform, and
  // apps stay registered after delete.
  void SetAutomaticDataCollectionEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) override;
  void SetAutomaticResourceManagementEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) override;
  void Delete(const std::string& app_name,
              std::function<void(std::optional<FlutterError> reply)> result) override;

  // False until the first initializeCore, true ever after.
  bool core_initialized() const { return core_initialized_; }

 private:
  bool core_initialized_ = false;
};

// The runtime's options for a request: the seven fields the runtime knows, each up to its first
// NUL byte; optional fields only when present. Everything else stays empty.
firebase::AppOptions AppOptionsFromCoreOptions(const CoreFirebaseOptions& request);

// The wire options of an app: the four required fields always (also when empty),
// database_url and storage_bucket only when not empty, never a tracking id.
CoreFirebaseOptions CoreOptionsFromAppOptions(const firebase::AppOptions& options);

// The description of `app` for the Dart side: name, options and every announced plugin's
// constants.
CoreInitializeResponse ResponseFromApp(const firebase::App& app);

// Each announced plugin's constants for `app`, under the plugin's name.
flutter::EncodableMap PluginConstantsFor(const firebase::App& app);

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_
