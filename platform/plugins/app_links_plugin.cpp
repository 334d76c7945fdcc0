// The app_links plugin library: links that open the app. Its channel is served; every method gets
// the standard "not implemented" answer.

#include "platform/plugins/channel_plugin.h"
#include "platform/plugins/plugin_registration.h"

void AppLinksPluginCApiRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  tarvel_plugins::ChannelPlugin::Register(registrar, "com.llfbandit.app_links/messages");
}
