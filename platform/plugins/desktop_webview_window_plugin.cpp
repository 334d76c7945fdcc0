// The desktop_webview_window plugin library: web views in windows of their own. Its channel is
// served; every method gets the standard "not implemented" answer.

#include "platform/plugins/channel_plugin.h"
#include "platform/plugins/plugin_registration.h"

void DesktopWebviewWindowPluginRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  tarvel_plugins::ChannelPlugin::Register(registrar, "webview_window");
}
