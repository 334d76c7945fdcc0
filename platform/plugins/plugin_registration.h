#ifndef PLATFORM_PLUGINS_PLUGIN_REGISTRATION_H_
#define PLATFORM_PLUGINS_PLUGIN_REGISTRATION_H_

// Errors: none; a plugin never fails to register.

// The registration functions of the seven plugin libraries that the executable loads, one per
// DLL (named in the comment). Each takes the registrar that the engine handed out for the
// plugin's name and returns nothing; a plugin never fails to register.

#include "platform/flutter/embedder/flutter_windows.h"

#if defined(TARVEL_PLUGIN_LIBRARY)
#define TARVEL_PLUGIN_EXPORT __declspec(dllexport)
#else
#define TARVEL_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

// app_links_plugin.dll
TARVEL_PLUGIN_EXPORT void AppLinksPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// connectivity_plus_plugin.dll
TARVEL_PLUGIN_EXPORT void ConnectivityPlusWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// desktop_webview_window_plugin.dll
TARVEL_PLUGIN_EXPORT void DesktopWebviewWindowPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// file_selector_windows_plugin.dll
TARVEL_PLUGIN_EXPORT void FileSelectorWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// local_auth_windows_plugin.dll
TARVEL_PLUGIN_EXPORT void LocalAuthPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// url_launcher_windows_plugin.dll
TARVEL_PLUGIN_EXPORT void UrlLauncherWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// window_to_front_plugin.dll
TARVEL_PLUGIN_EXPORT void WindowToFrontPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // PLATFORM_PLUGINS_PLUGIN_REGISTRATION_H_
