/*
 * Offers registration and plugin announcement as C functions. The first exchanges the embedder's
 * registrar handle for the C++ registrar and passes it to FirebaseCorePlugin; the second stores
 * the plugin pointer in the shared FirebasePluginRegistry, which the Core plugin reads when it
 * describes apps or repeats initializeCore.
 */
#include "plugins/firebase_core/firebase_core_plugin_c_api.h"

#include "platform/flutter/client_wrapper/plugin_registrar_manager.h"
#include "plugins/firebase_core/firebase_core_plugin.h"
#include "plugins/firebase_core/firebase_plugin_registry.h"

void FirebaseCorePluginCApiRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  flutter::PluginRegistrarWindows* windows_registrar =
      flutter::PluginRegistrarManager::GetInstance().GetRegistrar(registrar);
  if (windows_registrar == nullptr) return;
  firebase_core_windows::FirebaseCorePlugin::RegisterWithRegistrar(windows_registrar);
}

void RegisterFlutterFirebasePlugin(const char* plugin_name, FlutterFirebasePlugin* plugin) {
  // A null entry would be called later, on the next initializeCore.
  if (plugin_name == nullptr || plugin == nullptr) return;
  firebase_core_windows::FirebasePluginRegistry::GetInstance().Register(plugin_name, plugin);
}
