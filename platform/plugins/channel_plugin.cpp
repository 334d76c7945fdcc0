/*
 * Serves one method channel from a table of functions keyed by method name. Register finds the C++
 * wrapper of a C registrar and gives it a new plugin; the constructor moves the table into the
 * channel's handler, which looks up each call.
 */
#include "platform/plugins/channel_plugin.h"

#include <utility>

#include "platform/flutter/client_wrapper/plugin_registrar_manager.h"

namespace tarvel_plugins {

ChannelPlugin::ChannelPlugin(flutter::PluginRegistrarWindows* registrar, const std::string& channel,
                             std::map<std::string, Method> methods)
    : channel_(registrar->messenger(), channel) {
  channel_.SetMethodCallHandler(
      [methods = std::move(methods)](const flutter::MethodCall& call,
                                     std::unique_ptr<flutter::MethodResult> result) {
        auto found = methods.find(call.method_name);
        if (found == methods.end()) {
          result->NotImplemented();
          return;
        }
        // Ownership of the result passes to the method, which must answer it, now or later.
        found->second(call.arguments, std::move(result));
      });
}

ChannelPlugin::~ChannelPlugin() { channel_.SetMethodCallHandler(nullptr); }

void ChannelPlugin::Register(FlutterDesktopPluginRegistrarRef registrar, const std::string& channel,
                             std::map<std::string, Method> methods) {
  flutter::PluginRegistrarWindows* wrapper =
      flutter::PluginRegistrarManager::GetInstance().GetRegistrar(registrar);
  // Without a wrapper nothing could own the plugin, so the channel stays unserved.
  if (wrapper == nullptr) return;
  wrapper->AddPlugin(std::make_unique<ChannelPlugin>(wrapper, channel, std::move(methods)));
}

}  // namespace tarvel_plugins
