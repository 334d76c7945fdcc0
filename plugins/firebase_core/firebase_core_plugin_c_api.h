#ifndef PLUGINS_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_
#define PLUGINS_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

// The two entry points of the Core plugin, exported by the module that holds it (on Windows the
// executable itself) so that the plugin registrant and other Firebase plugins in other modules
// can reach it by name. C linkage keeps the names unmangled. Call both on the platform thread.

#include "platform/flutter/embedder/flutter_windows.h"
#include "plugins/firebase_core/flutter_firebase_plugin.h"

#if defined(_WIN32)
#define FIREBASE_CORE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FIREBASE_CORE_PLUGIN_EXPORT
#endif

#if defined(__cplusplus)
extern "C" {
#endif

// Registers the Core plugin with the registrar of `registrar`: binds its six channels, hands it
// to the registrar and records its library version. A null handle registers nothing.
FIREBASE_CORE_PLUGIN_EXPORT void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

// Announces another Firebase plugin under `plugin_name` (replacing one announced under that
// name before); works before the Core plugin itself has registered. `plugin` is not owned and
// must live for the rest of the process. A null name or plugin announces nothing.
FIREBASE_CORE_PLUGIN_EXPORT void RegisterFlutterFirebasePlugin(const char* plugin_name,
                                                               FlutterFirebasePlugin* plugin);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // PLUGINS_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_
