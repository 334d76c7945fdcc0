#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRAR_MANAGER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRAR_MANAGER_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <map>
#include <memory>
#include <mutex>

#include "base/lock.h"
#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"
#include "platform/flutter/embedder/flutter_windows.h"

namespace base {
template <typename T>
class NoDestructor;
}  // namespace base

namespace flutter {

// Keeps the one PluginRegistrarWindows of each registrar handle: made on first request,
// destroyed (with its plugins) when the engine destroys the registrar. Process-wide, created on
// first use and never destroyed; thread-safe.
class PluginRegistrarManager {
 public:
  static PluginRegistrarManager& GetInstance();

  PluginRegistrarManager(const PluginRegistrarManager&) = delete;
  PluginRegistrarManager& operator=(const PluginRegistrarManager&) = delete;

  // The wrapper of `registrar`; null for a null handle.
  PluginRegistrarWindows* GetRegistrar(FlutterDesktopPluginRegistrarRef registrar);

 private:
  template <typename T>
  friend class base::NoDestructor;
  PluginRegistrarManager() = default;

  static void OnRegistrarDestroyed(FlutterDesktopPluginRegistrarRef registrar);

  base::Lock mutex_;
  std::map<FlutterDesktopPluginRegistrarRef, std::unique_ptr<PluginRegistrarWindows>> registrars_
      GUARDED_BY(mutex_);
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRAR_MANAGER_H_
