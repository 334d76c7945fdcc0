#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRAR_WINDOWS_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRAR_WINDOWS_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/thread_checker.h"
#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/binary_messenger_impl.h"
#include "platform/flutter/client_wrapper/flutter_view.h"
#include "platform/flutter/client_wrapper/plugin.h"
#include "platform/flutter/embedder/flutter_windows.h"

namespace flutter {

// The C++ side of one plugin registrar handle: its messenger and the plugins registered
// through it, which it owns. There is one per handle, made and destroyed by
// PluginRegistrarManager; it goes when the engine destroys the registrar, and its plugins go
// with it (in reverse order of addition), before its messenger.
class PluginRegistrarWindows {
 public:
  explicit PluginRegistrarWindows(FlutterDesktopPluginRegistrarRef registrar);
  ~PluginRegistrarWindows();

  PluginRegistrarWindows(const PluginRegistrarWindows&) = delete;
  PluginRegistrarWindows& operator=(const PluginRegistrarWindows&) = delete;

  FlutterDesktopPluginRegistrarRef registrar() const { return registrar_; }
  BinaryMessenger* messenger() { return &messenger_; }

  // Takes ownership of `plugin` until the registrar goes.
  void AddPlugin(std::unique_ptr<Plugin> plugin);

  // The engine's view; null while it has none.
  FlutterView* GetView();

#if defined(_WIN32)
  // Sees each message of the view's top-level window before the window does; a result
  // handles the message there.
  using WindowProcDelegate =
      std::function<std::optional<LRESULT>(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)>;

  // Returns an id for unregistering.
  int RegisterTopLevelWindowProcDelegate(WindowProcDelegate delegate);
  void UnregisterTopLevelWindowProcDelegate(int id);
#endif

 private:
#if defined(_WIN32)
  static bool OnTopLevelWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                      void* user_data, LRESULT* result);
  std::map<int, WindowProcDelegate> window_proc_delegates_;
  int next_delegate_id_ = 1;
#endif
  // Stops the delegates above; nothing elsewhere.
  void UnregisterAllDelegates();

  FlutterDesktopPluginRegistrarRef registrar_;
  BinaryMessengerImpl messenger_;
  // Plugins are added on the platform thread only.
  base::ThreadChecker platform_thread_;
  std::unique_ptr<FlutterView> view_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_PLUGIN_REGISTRAR_WINDOWS_H_
