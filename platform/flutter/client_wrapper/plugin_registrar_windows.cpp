#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"

#include <utility>

namespace flutter {

PluginRegistrarWindows::PluginRegistrarWindows(FlutterDesktopPluginRegistrarRef registrar)
    : registrar_(registrar), messenger_(FlutterDesktopPluginRegistrarGetMessenger(registrar)) {}

PluginRegistrarWindows::~PluginRegistrarWindows() {
  // Later plugins may depend on earlier ones, never the reverse.
  while (!plugins_.empty()) plugins_.pop_back();
}

void PluginRegistrarWindows::AddPlugin(std::unique_ptr<Plugin> plugin) {
  platform_thread_.Check();
  plugins_.push_back(std::move(plugin));
}

}  // namespace flutter
