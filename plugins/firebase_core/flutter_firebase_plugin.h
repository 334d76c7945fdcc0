#ifndef PLUGINS_FIREBASE_CORE_FLUTTER_FIREBASE_PLUGIN_H_
#define PLUGINS_FIREBASE_CORE_FLUTTER_FIREBASE_PLUGIN_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include "platform/flutter/client_wrapper/encodable_value.h"

namespace firebase {
class App;
}  // namespace firebase

// What another Firebase plugin, living in a module of its own, implements to take part in the
// Core plugin's work: its constants travel inside every app description the Core plugin sends
// to the Dart side, and it hears when the Dart side initialises the core again. Announced with
// `RegisterFlutterFirebasePlugin` (firebase_core_plugin_c_api.h).
//
// Owned by the announcing plugin, which keeps it alive for the rest of the process: the Core
// plugin keeps a plain pointer and never frees it. Called on the platform thread only. Global,
// not in a namespace, because other modules name it.
class FlutterFirebasePlugin {
 public:
  // First slot of the interface; this system never destroys a plugin through it.
  virtual ~FlutterFirebasePlugin() = default;

  // This plugin's constants for `app`, sent to the Dart side under the plugin's registered
  // name.
  virtual flutter::EncodableMap PluginConstantsForApp(const firebase::App& app) = 0;

  // The Dart side initialised the core once more (a hot restart, for example).
  virtual void OnCoreReinitialized() = 0;

 protected:
  FlutterFirebasePlugin() = default;
  FlutterFirebasePlugin(const FlutterFirebasePlugin&) = default;
  FlutterFirebasePlugin& operator=(const FlutterFirebasePlugin&) = default;
};

#endif  // PLUGINS_FIREBASE_CORE_FLUTTER_FIREBASE_PLUGIN_H_
