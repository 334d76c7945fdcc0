#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/standard_method_codec.h"
#include "platform/plugins/plugin_registration.h"
#include "testing/dart_peer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using flutter::EncodableValue;
using flutter::MethodCall;
using flutter::StandardMethodCodec;

struct PluginLibrary {
  const char* registrar_name;
  void (*registration)(FlutterDesktopPluginRegistrarRef);
  const char* channel;
};

const PluginLibrary kLibraries[] = {
    {"AppLinksPluginCApi", &AppLinksPluginCApiRegisterWithRegistrar,
     "com.llfbandit.app_links/messages"},
    {"ConnectivityPlusWindowsPlugin", &ConnectivityPlusWindowsPluginRegisterWithRegistrar,
     "dev.fluttercommunity.plus/connectivity"},
    {"DesktopWebviewWindowPlugin", &DesktopWebviewWindowPluginRegisterWithRegistrar,
     "webview_window"},
    {"FileSelectorWindows", &FileSelectorWindowsRegisterWithRegistrar,
     "plugins.flutter.io/file_selector_windows"},
    {"LocalAuthPlugin", &LocalAuthPluginRegisterWithRegistrar,
     "plugins.flutter.io/local_auth_windows"},
    {"UrlLauncherWindows", &UrlLauncherWindowsRegisterWithRegistrar,
     "plugins.flutter.io/url_launcher_windows"},
    {"WindowToFrontPlugin", &WindowToFrontPluginRegisterWithRegistrar, "window_to_front"},
};

Bytes Call(const std::string& method) {
  return StandardMethodCodec::GetInstance().EncodeMethodCall(MethodCall{method, EncodableValue()});
}

TEST(PluginLibrariesTest, EachServesItsChannelAndAnswersUnknownMethodsAsNotImplemented) {
  for (const PluginLibrary& library : kLibraries) {
    SCOPED_TRACE(library.registrar_name);
    flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
    testing_support::DartPeer peer(engine.engine());
    library.registration(engine.GetRegistrarForPlugin(library.registrar_name));
    std::shared_ptr<testing_support::PendingReply> reply =
        peer.Post(library.channel, Call("noSuchMethod"));
    EXPECT_TRUE(reply->answered());
    EXPECT_EQ(reply->bytes(), Bytes{}) << "the standard not-implemented answer";
    // A message that is not a method call is no reason to stop serving.
    EXPECT_EQ(peer.Send(library.channel, Bytes{0xFF}), Bytes{});
  }
}

TEST(PluginLibrariesTest, PluginsGoWithTheirEngineAndTakeTheirHandlersAlong) {
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  for (const PluginLibrary& library : kLibraries) {
    library.registration(engine.GetRegistrarForPlugin(library.registrar_name));
  }
  engine.ShutDown();  // Destroys every registrar and plugin; nothing may be left dangling.
  SUCCEED();
}

TEST(WindowToFrontTest, ActivateWithoutAWindowIsAnError) {
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  testing_support::DartPeer peer(engine.engine());
  WindowToFrontPluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("WindowToFrontPlugin"));
  EXPECT_EQ(peer.Send("window_to_front", Call("activate")),
            StandardMethodCodec::GetInstance().EncodeErrorEnvelope(
                "no_window", "The application has no window.", EncodableValue()));
}

}  // namespace
