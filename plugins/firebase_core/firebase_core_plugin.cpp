/*
 * Answers the Firebase Core channels through the runtime's own app functions. Registration binds
 * one plugin object to both channel groups and then gives it to the registrar. A request is
 * converted to runtime options, and the resulting app comes back through ResponseFromApp, which
 * joins its options with the constants of the plugins in FirebasePluginRegistry. The plugin object
 * itself remembers just whether initializeCore has run; apps and announced plugins are kept
 * outside it and outlast it. Each operation calls its result before it returns.
 */
#include "plugins/firebase_core/firebase_core_plugin.h"

#include <memory>
#include <utility>
#include <vector>

#include "firebase/core/config_loader.h"
#include "firebase/core/library_registry.h"
#include "firebase/core/log.h"
#include "plugins/firebase_core/firebase_plugin_registry.h"

namespace firebase_core_windows {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

// The required options as the Dart side's FirebaseOptions names them, those empty in `options`.
std::vector<std::string> MissingRequiredOptions(const firebase::AppOptions& options) {
  std::vector<std::string> missing;
  // The getters return C strings, so a leading NUL means empty. The order of the checks is the
  // order of the names in the message: without key and project id it reads "apiKey and projectId".
  if (*options.api_key() == '\0') missing.emplace_back("apiKey");
  if (*options.app_id() == '\0') missing.emplace_back("appId");
  if (*options.project_id() == '\0') missing.emplace_back("projectId");
  return missing;
}

// "a", "a and b", "a, b and c".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // With three names, i = 1 adds ", " and i = 2 adds " and ", because 2 + 1 equals the size.
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Worded to follow "no" in the messages of InvalidOptions and OptionsFromResource.
constexpr char kDefaultConfigFiles[] =
    "google-services-desktop.json or google-services.json in the working folder";

FlutterError InvalidOptions(const std::string& app_name, const firebase::AppOptions& options) {
  std::vector<std::string> missing = MissingRequiredOptions(options);
  std::string message = "Firebase app \"" + app_name + "\" was not created: ";
  // Nothing missing means the runtime gave no app although the three required options are set, so
  // the text must not speak of a lack.
  if (missing.empty()) {
    message += "the runtime refused its options.";
  } else {
    message += "its options lack " + JoinNames(missing) + ", and no " + kDefaultConfigFiles +
               " supplied " + (missing.size() == 1 ? "it." : "them all.");
  }
  return FlutterError(kInvalidOptionsCode, message);
}

}  // namespace

void FirebaseCorePlugin::RegisterWithRegistrar(flutter::PluginRegistrarWindows* registrar) {
  // The runtime starts here: from now on its support code logs through the runtime's log.
  firebase::InstallSupportLogHook();
  auto plugin = std::make_unique<FirebaseCorePlugin>();
  // The handlers need the plain pointer, so it is taken before the move below empties the
  // unique_ptr. The object keeps its address when its ownership moves.
  FirebaseCoreHostApi::BindChannels(registrar->messenger(), plugin.get());
  FirebaseAppHostApi::BindChannels(registrar->messenger(), plugin.get());
  registrar->AddPlugin(std::move(plugin));
  firebase::RegisterLibrary(kLibraryName, kLibraryVersion, nullptr);
}

void FirebaseCorePlugin::InitializeApp(
    const std::string& app_name, const CoreFirebaseOptions& initialize_app_request,
    std::function<void(ErrorOr<CoreInitializeResponse> reply)> result) {
  firebase::AppOptions options = AppOptionsFromCoreOptions(initialize_app_request);
  // The name goes to the runtime as received (up to a NUL byte, where the runtime's names
  // end); no name is translated to or from the runtime's default-app name.
  const firebase::App* app = firebase::CreateApp(options, app_name.c_str());
  if (app == nullptr) {
    // c_str() cuts the name at its first NUL, so the message quotes the name the runtime was
    // given.
    result(InvalidOptions(app_name.c_str(), options));
    return;
  }
  // For a name already in use CreateApp returns the existing app, so the answer can hold other
  // options than the request did.
  result(ResponseFromApp(*app));
}

void FirebaseCorePlugin::InitializeCore(std::function<void(ErrorOr<EncodableList> reply)> result) {
  // The first call on this object just sets the flag. On later calls the plugins are told before
  // the list is built, so their reset is done by the time ResponseFromApp asks them for constants.
  if (core_initialized_) {
    for (const auto& entry : FirebasePluginRegistry::GetInstance().Entries()) {
      entry.second->OnCoreReinitialized();
    }
  }
  core_initialized_ = true;
  EncodableList apps;
  for (const firebase::App* app : firebase::ListApps()) {
    apps.emplace_back(CustomEncodableValue(ResponseFromApp(*app)));
  }
  result(std::move(apps));
}

void FirebaseCorePlugin::OptionsFromResource(
    std::function<void(ErrorOr<CoreFirebaseOptions> reply)> result) {
  // This host keeps no platform resource with options; the default configuration file is the
  // nearest thing to one.
  firebase::AppOptions options;
  if (firebase::LoadDefaultConfig(&options) == nullptr) {
    result(FlutterError(kOptionsNotFoundCode,
                        std::string("No Firebase options resource on this host, and no ") +
                            kDefaultConfigFiles + " could be loaded."));
    return;
  }
  // A file can load and still be incomplete. One with a project id alone is answered with "lacks
  // apiKey and appId" under a different code than an absent file.
  std::vector<std::string> missing = MissingRequiredOptions(options);
  if (!missing.empty()) {
    result(FlutterError(kInvalidOptionsCode,
                        "The default configuration file lacks " + JoinNames(missing) + "."));
    return;
  }
  result(CoreOptionsFromAppOptions(options));
}

void FirebaseCorePlugin::SetAutomaticDataCollectionEnabled(
    const std::string& /*app_name*/, bool /*enabled*/,
    std::function<void(std::optional<FlutterError> reply)> result) {
  // nullopt is success without a value. The name is not looked at, so an unknown app gets the same
  // answer.
  result(std::nullopt);
}

void FirebaseCorePlugin::SetAutomaticResourceManagementEnabled(
    const std::string& /*app_name*/, bool /*enabled*/,
    std::function<void(std::optional<FlutterError> reply)> result) {
  result(std::nullopt);
}

void FirebaseCorePlugin::Delete(const std::string& /*app_name*/,
                                std::function<void(std::optional<FlutterError> reply)> result) {
  // The app stays in the runtime, so a later initializeApp under this name gets it back with its
  // first options.
  result(std::nullopt);
}

firebase::AppOptions AppOptionsFromCoreOptions(const CoreFirebaseOptions& request) {
  firebase::AppOptions options;
  // A key "k\0tail" is stored as "k", and a key that begins with NUL as empty, which then counts
  // as missing.
  options.set_api_key(request.api_key().c_str());
  options.set_app_id(request.app_id().c_str());
  if (const std::string* database_url = request.database_url()) {
    options.set_database_url(database_url->c_str());
  }
  if (const std::string* tracking_id = request.tracking_id()) {
    options.set_tracking_id(tracking_id->c_str());
  }
  options.set_messaging_sender_id(request.messaging_sender_id().c_str());
  options.set_project_id(request.project_id().c_str());
  if (const std::string* storage_bucket = request.storage_bucket()) {
    options.set_storage_bucket(storage_bucket->c_str());
  }
  return options;
}

CoreFirebaseOptions CoreOptionsFromAppOptions(const firebase::AppOptions& options) {
  CoreFirebaseOptions core_options(options.api_key(), options.app_id(),
                                   options.messaging_sender_id(), options.project_id());
  // An empty text is left out, so a database URL sent as "" comes back as null.
  if (*options.database_url() != '\0') core_options.set_database_url(options.database_url());
  if (*options.storage_bucket() != '\0') {
    core_options.set_storage_bucket(options.storage_bucket());
  }
  return core_options;
}

CoreInitializeResponse ResponseFromApp(const firebase::App& app) {
  return CoreInitializeResponse(app.name(), CoreOptionsFromAppOptions(app.options()),
                                PluginConstantsFor(app));
}

EncodableMap PluginConstantsFor(const firebase::App& app) {
  EncodableMap constants;
  for (const auto& entry : FirebasePluginRegistry::GetInstance().Entries()) {
    // Constants are asked for afresh each time an app is described: listing three apps with two
    // announced plugins makes six calls.
    constants[EncodableValue(entry.first)] =
        EncodableValue(entry.second->PluginConstantsForApp(app));
  }
  return constants;
}

}  // namespace firebase_core_windows
