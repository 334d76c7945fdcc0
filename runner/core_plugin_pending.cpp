#include "runner/core_plugin.h"

void FirebaseCorePluginCApiRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef) {
  // The Firebase Core plugin registers here.
}
