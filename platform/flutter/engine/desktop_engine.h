#ifndef PLATFORM_FLUTTER_ENGINE_DESKTOP_ENGINE_H_
#define PLATFORM_FLUTTER_ENGINE_DESKTOP_ENGINE_H_

// Errors: input from outside is distrusted and fails softly; a handler that throws is
// contained at the messenger.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/flutter/engine/desktop_messenger.h"
#include "platform/flutter/engine/flutter_windows.h"

// A plugin's handle on the engine, one per plugin name. Owned by the engine.
struct FlutterDesktopPluginRegistrar {
  FlutterDesktopEngine* engine;
  std::string plugin_name;
  FlutterDesktopOnPluginRegistrarDestroyed destruction_handler = nullptr;
};

// The in-process engine behind the C interface: its messenger and its plugin registrars. There
// is no Dart runtime; the Dart side of the messenger is driven through dart_side.h. Created
// and destroyed by FlutterDesktopEngineCreate / FlutterDesktopEngineDestroy.
struct FlutterDesktopEngine {
 public:
  FlutterDesktopEngine();
  // Tears down the registrars (plugins go while the messenger is still available to them),
  // then shuts the messenger down.
  ~FlutterDesktopEngine();

  FlutterDesktopEngine(const FlutterDesktopEngine&) = delete;
  FlutterDesktopEngine& operator=(const FlutterDesktopEngine&) = delete;

  FlutterDesktopMessenger* messenger() const { return messenger_; }

  // Null once shutdown has begun: a registrar created then would never be torn down.
  FlutterDesktopPluginRegistrar* GetRegistrar(const std::string& plugin_name);

 private:
  FlutterDesktopMessenger* messenger_;  // One reference, released by the destructor.
  std::mutex registrars_mutex_;
  bool shutting_down_ = false;
  std::vector<std::unique_ptr<FlutterDesktopPluginRegistrar>> registrars_;  // Creation order.
};

#endif  // PLATFORM_FLUTTER_ENGINE_DESKTOP_ENGINE_H_
