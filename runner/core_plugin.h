#ifndef RUNNER_CORE_PLUGIN_H_
#define RUNNER_CORE_PLUGIN_H_

// The Firebase Core plugin lives in this executable and is entered, like the plugin libraries,
// through its exported registration function.

#include "platform/flutter/engine/flutter_windows.h"

#if defined(__cplusplus)
extern "C" {
#endif

__declspec(dllexport) void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // RUNNER_CORE_PLUGIN_H_
