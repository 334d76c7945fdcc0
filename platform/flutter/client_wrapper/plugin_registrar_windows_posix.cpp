#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"

namespace flutter {

// No top-level window here, so no delegates to stop.
void PluginRegistrarWindows::UnregisterAllDelegates() {}

}  // namespace flutter
