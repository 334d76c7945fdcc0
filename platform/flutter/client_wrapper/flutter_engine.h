#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_ENGINE_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_ENGINE_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <memory>
#include <string>

#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/binary_messenger_impl.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/plugin_registry.h"
#include "platform/flutter/engine/flutter_windows.h"

namespace flutter {

// Owns one engine: creates it from a project and shuts it down (with its registrars and their
// plugins) when destroyed or asked to. The plugin registry that plugins are registered with.
class FlutterEngine : public PluginRegistry {
 public:
  explicit FlutterEngine(const EngineProject& project);
  ~FlutterEngine() override;

  FlutterEngine(const FlutterEngine&) = delete;
  FlutterEngine& operator=(const FlutterEngine&) = delete;

  // Null when the engine could not be created or has been shut down.
  FlutterDesktopEngineRef engine() const { return engine_; }

  // Null under the same conditions.
  BinaryMessenger* messenger() { return messenger_.get(); }

  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(const std::string& plugin_name) override;

  // Ends the engine now; later calls do nothing.
  void ShutDown();

 private:
  FlutterDesktopEngineRef engine_ = nullptr;
  std::unique_ptr<BinaryMessengerImpl> messenger_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_ENGINE_H_
