#ifndef PLATFORM_PLUGINS_CHANNEL_PLUGIN_H_
#define PLATFORM_PLUGINS_CHANNEL_PLUGIN_H_

// Errors: every message gets exactly one reply: an unknown method the not-implemented one; a
// handler that throws is contained at the messenger.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/flutter/client_wrapper/method_channel.h"
#include "platform/flutter/client_wrapper/plugin.h"
#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"

namespace tarvel_plugins {

// A plugin that serves one method channel: the methods it implements by name, and the standard
// "not implemented" answer (the empty reply) for every other method. Owned by its registrar;
// its handler goes with it. Platform thread only.
class ChannelPlugin : public flutter::Plugin {
 public:
  using Method = std::function<void(const flutter::EncodableValue& arguments,
                                    std::unique_ptr<flutter::MethodResult> result)>;

  ChannelPlugin(flutter::PluginRegistrarWindows* registrar, const std::string& channel,
                std::map<std::string, Method> methods);
  ~ChannelPlugin() override;

  ChannelPlugin(const ChannelPlugin&) = delete;
  ChannelPlugin& operator=(const ChannelPlugin&) = delete;

  // Makes a plugin on `channel` and hands it to the registrar of `registrar`.
  static void Register(FlutterDesktopPluginRegistrarRef registrar, const std::string& channel,
                       std::map<std::string, Method> methods = {});

 private:
  flutter::MethodChannel channel_;
};

}  // namespace tarvel_plugins

#endif  // PLATFORM_PLUGINS_CHANNEL_PLUGIN_H_
