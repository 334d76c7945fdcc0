/*
 * Hands each plugin's registration function the registrar obtained from the registry under that
 * plugin's name, one plugin after another.
 */
#include "runner/plugin_registrant.h"

#include "platform/plugins/plugin_registration.h"
#include "plugins/firebase_core/firebase_core_plugin_c_api.h"

// The names and their order are compared exactly in plugin_registrant_test.cpp, so adding,
// removing or moving a call needs the same change there.
void RegisterAllPlugins(flutter::PluginRegistry* registry) {
  AppLinksPluginCApiRegisterWithRegistrar(registry->GetRegistrarForPlugin("AppLinksPluginCApi"));
  ConnectivityPlusWindowsPluginRegisterWithRegistrar(
      registry->GetRegistrarForPlugin("ConnectivityPlusWindowsPlugin"));
  DesktopWebviewWindowPluginRegisterWithRegistrar(
      registry->GetRegistrarForPlugin("DesktopWebviewWindowPlugin"));
  FileSelectorWindowsRegisterWithRegistrar(registry->GetRegistrarForPlugin("FileSelectorWindows"));
  FirebaseCorePluginCApiRegisterWithRegistrar(
      registry->GetRegistrarForPlugin("FirebaseCorePluginCApi"));
  LocalAuthPluginRegisterWithRegistrar(registry->GetRegistrarForPlugin("LocalAuthPlugin"));
  // Without url_launcher_windows_plugin.dll the system refuses to start the program, so this call
  // is then never reached.
  UrlLauncherWindowsRegisterWithRegistrar(registry->GetRegistrarForPlugin("UrlLauncherWindows"));
  WindowToFrontPluginRegisterWithRegistrar(registry->GetRegistrarForPlugin("WindowToFrontPlugin"));
}
