/*
 * Checks the plugin libraries through the same registration functions the executable calls,
 * against a real in-process engine. A table lists each library with its registrar name and
 * channel, and the tests loop over it: one sends messages as the Dart side would, another counts
 * the messenger's handlers before and during engine shutdown. The last test covers the one method
 * with behaviour of its own, "activate".
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/standard_method_codec.h"
#include "platform/flutter/embedder/engine_testing.h"
#include "platform/flutter/embedder/flutter_windows.h"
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

// A new plugin library needs a row here to be covered; both the reply test and the handler count
// follow the table's length.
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

// Encodes a call whose arguments are the null value.
Bytes Call(const std::string& method) {
  return StandardMethodCodec::GetInstance().EncodeMethodCall(MethodCall{method, EncodableValue()});
}

TEST(PluginLibrariesTest, EachServesItsChannelAndAnswersUnknownMethodsAsNotImplemented) {
  for (const PluginLibrary& library : kLibraries) {
    SCOPED_TRACE(library.registrar_name);
    // A fresh engine for each library means that only its own channel is served, so no other
    // plugin can answer in its place.
    flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
    testing_support::DartPeer peer(engine.engine());
    library.registration(engine.GetRegistrarForPlugin(library.registrar_name));
    std::shared_ptr<testing_support::PendingReply> reply =
        peer.Post(library.channel, Call("noSuchMethod"));
    // Checked apart from the bytes, since the expected reply is empty and would not by itself show
    // that an answer came.
    EXPECT_TRUE(reply->answered());
    EXPECT_EQ(reply->bytes(), Bytes{}) << "the standard not-implemented answer";
    // A message that is not a method call is no reason to stop serving.
    EXPECT_EQ(peer.Send(library.channel, Bytes{0xFF}), Bytes{});
  }
}

// What the messenger holds when the engine tears down a registrar made before the plugins':
// the engine tears registrars down last made first, so by then every plugin has gone, while the
// messenger is still available to them.
struct Teardown {
  FlutterDesktopMessengerRef messenger = nullptr;
  bool seen = false;
  bool available = false;
  size_t handlers = 0;
};
// It has to be global because the handler is a plain function pointer that receives only the
// registrar.
Teardown teardown;  // A destruction handler gets no data of its own.

void OnEarlierRegistrarDestroyed(FlutterDesktopPluginRegistrarRef) {
  teardown.seen = true;
  teardown.available = FlutterDesktopMessengerIsAvailable(teardown.messenger);
  teardown.handlers = TarvelMessengerHandlerCount(teardown.messenger);
}

TEST(PluginLibrariesTest, PluginsGoWithTheirEngineAndTakeTheirHandlersAlong) {
  // Clears what an earlier run in the same process may have left, above all a stale seen flag.
  teardown = Teardown();
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  // Requested first, so it heads the engine's creation-ordered list and the reverse teardown
  // reaches it eighth, after the seven plugins.
  FlutterDesktopPluginRegistrarRef earlier = engine.GetRegistrarForPlugin("TeardownObserver");
  FlutterDesktopPluginRegistrarSetDestructionHandler(earlier, &OnEarlierRegistrarDestroyed);
  teardown.messenger = FlutterDesktopPluginRegistrarGetMessenger(earlier);
  for (const PluginLibrary& library : kLibraries) {
    library.registration(engine.GetRegistrarForPlugin(library.registrar_name));
  }
  // One handler per library, so 7 for the seven rows; the observer's registrar adds none. This
  // also proves that the later count of 0 is a real drop.
  EXPECT_EQ(TarvelMessengerHandlerCount(teardown.messenger), std::size(kLibraries));

  engine.ShutDown();
  // Stops here if the handler never ran: handlers starts at 0, so the last check would otherwise
  // pass without having observed anything.
  ASSERT_TRUE(teardown.seen);
  EXPECT_TRUE(teardown.available);
  EXPECT_EQ(teardown.handlers, 0u) << "a plugin left its channel's handler behind";
}

// No view is ever given to this engine, so the plugin finds no window. Comparing encoded bytes
// pins the code, the message and the null details together.
TEST(WindowToFrontTest, ActivateWithoutAWindowIsAnError) {
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  testing_support::DartPeer peer(engine.engine());
  WindowToFrontPluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("WindowToFrontPlugin"));
  EXPECT_EQ(peer.Send("window_to_front", Call("activate")),
            StandardMethodCodec::GetInstance().EncodeErrorEnvelope(
                "no_window", "The application has no window.", EncodableValue()));
}

}  // namespace
