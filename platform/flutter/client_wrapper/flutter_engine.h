#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_ENGINE_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_ENGINE_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <functional>
#include <memory>
#include <string>

#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/binary_messenger_impl.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/plugin_registry.h"
#include "platform/flutter/embedder/flutter_windows.h"

namespace flutter {

// Owns one engine: creates it from a project and shuts it down (with its registrars and their
// plugins) when destroyed or asked to, unless a view controller has taken the engine over
// (RelinquishEngine), which then ends it. The plugin registry that plugins are registered
// with. Platform thread only, like the engine.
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

  // Ends the engine now; later calls do nothing. An engine given up to a view controller is
  // not ended here.
  void ShutDown();

  // Makes the engine lay its text out again with the system's fonts.
  void ReloadSystemFonts();

  // Runs `callback` once, on the platform thread, after the next frame has been presented.
  // Replaces a callback that has not run yet; an empty one removes it.
  void SetNextFrameCallback(std::function<void()> callback);

  // Hands the engine to a view controller, which ends it; this object keeps using it until
  // then. Returns the engine.
  FlutterDesktopEngineRef RelinquishEngine();

 private:
  static void OnNextFrame(void* user_data);

  FlutterDesktopEngineRef engine_ = nullptr;
  bool owns_engine_ = true;
  std::unique_ptr<BinaryMessengerImpl> messenger_;
  std::function<void()> next_frame_callback_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_ENGINE_H_
