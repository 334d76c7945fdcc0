// The url_launcher_windows plugin library: opening links in other programs. Its channel is served;
// every method gets the standard "not implemented" answer.

#include "platform/plugins/channel_plugin.h"
#include "platform/plugins/plugin_registration.h"

void UrlLauncherWindowsRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  tarvel_plugins::ChannelPlugin::Register(registrar, "plugins.flutter.io/url_launcher_windows");
}
