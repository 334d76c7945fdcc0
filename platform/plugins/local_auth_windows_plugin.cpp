// The local_auth_windows plugin library: local user authentication. Its channel is served; every
// method gets the standard "not implemented" answer.

#include "platform/plugins/channel_plugin.h"
#include "platform/plugins/plugin_registration.h"

void LocalAuthPluginRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  tarvel_plugins::ChannelPlugin::Register(registrar, "plugins.flutter.io/local_auth_windows");
}
