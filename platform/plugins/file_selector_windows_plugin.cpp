// The file_selector_windows plugin library: file open and save dialogs. Its channel is served;
// every method gets the standard "not implemented" answer.

#include "platform/plugins/channel_plugin.h"
#include "platform/plugins/plugin_registration.h"

void FileSelectorWindowsRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  tarvel_plugins::ChannelPlugin::Register(registrar, "plugins.flutter.io/file_selector_windows");
}
