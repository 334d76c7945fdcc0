// The window_to_front plugin library: "activate" brings the application's window to the front;
// other methods get the standard "not implemented" answer.

#include <memory>
#include <utility>

#include "base/windows_support.h"
#include "platform/flutter/client_wrapper/plugin_registrar_manager.h"
#include "platform/plugins/channel_plugin.h"
#include "platform/plugins/plugin_registration.h"

// Builds the plugin itself instead of calling ChannelPlugin::Register, because its method needs
// the wrapper to reach the view.
void WindowToFrontPluginRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  flutter::PluginRegistrarWindows* wrapper =
      flutter::PluginRegistrarManager::GetInstance().GetRegistrar(registrar);
  if (wrapper == nullptr) return;
  std::map<std::string, tarvel_plugins::ChannelPlugin::Method> methods;
  methods["activate"] = [wrapper](const flutter::EncodableValue&,
                                  std::unique_ptr<flutter::MethodResult> result) {
    // Looked up on each call, not at registration, so a view that appears later is found.
    flutter::FlutterView* view = wrapper->GetView();
    // The view's window may be a child, so GA_ROOT climbs to the top-level window, the one that
    // can be restored and activated.
    HWND window = view != nullptr ? GetAncestor(view->GetNativeWindow(), GA_ROOT) : nullptr;
    if (window == nullptr) {
      result->Error("no_window", "The application has no window.");
      return;
    }
    // A minimised window must be restored first, as SW_SHOW alone would leave it minimised; the
    // check keeps SW_RESTORE from shrinking a maximised one.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    BringWindowToTop(window);
    result->Success();
  };
  wrapper->AddPlugin(std::make_unique<tarvel_plugins::ChannelPlugin>(wrapper, "window_to_front",
                                                                     std::move(methods)));
}
