/*
 * Ties the lifetime of plugins and the view wrapper to one registrar handle.
 */
#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"

#include <utility>

namespace flutter {

PluginRegistrarWindows::PluginRegistrarWindows(FlutterDesktopPluginRegistrarRef registrar)
    : registrar_(registrar), messenger_(FlutterDesktopPluginRegistrarGetMessenger(registrar)) {}

PluginRegistrarWindows::~PluginRegistrarWindows() {
  // Must come before the plugins go, since a delegate may still refer to its plugin.
  UnregisterAllDelegates();
  // Later plugins may depend on earlier ones, never the reverse.
  while (!plugins_.empty()) plugins_.pop_back();
}

FlutterView* PluginRegistrarWindows::GetView() {
  FlutterDesktopViewRef view = FlutterDesktopPluginRegistrarGetView(registrar_);
  if (view == nullptr) return nullptr;
  // A changed handle replaces the wrapper, so pointers returned earlier become invalid; callers
  // should ask again.
  if (!view_ || view_->view() != view) view_ = std::make_unique<FlutterView>(view);
  return view_.get();
}

void PluginRegistrarWindows::AddPlugin(std::unique_ptr<Plugin> plugin) {
  platform_thread_.Check();
  plugins_.push_back(std::move(plugin));
}

}  // namespace flutter
