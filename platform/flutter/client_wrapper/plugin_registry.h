#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRY_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRY_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <string>

#include "platform/flutter/embedder/flutter_windows.h"

namespace flutter {

// Hands out plugin registrars by plugin name; the engine is one.
class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;

  // The registrar handle for `plugin_name` (UTF-8), one per name, owned by the engine.
  virtual FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) = 0;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRY_H_
