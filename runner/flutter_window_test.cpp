/*
 * Runs the window with a real engine and view, and checks when it shows, what fills it and where
 * its messages go. The fixture creates the window without waiting for a frame, so a test that
 * needs it visible waits for that itself. Messages are sent to the native window and reach the
 * view controller first, then the engine or the base class; the count of font reloads shows how
 * far they got. The last test stands outside the fixture because it needs creation to fail.
 */
#include "runner/flutter_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/plugin_registrar_manager.h"
#include "platform/flutter/client_wrapper/standard_method_codec.h"
#include "platform/flutter/embedder/engine_testing.h"
#include "testing/app_data_folder.h"
#include "testing/dart_peer.h"
#include "testing/stderr_capture.h"
#include "testing/window_probe.h"

namespace {

using testing_support::WaitUntil;
constexpr std::chrono::seconds kPatience(60);

// The data folder that the build lays out beside the test executables, by the relative path
// that the program uses.
flutter::EngineProject Project() { return flutter::EngineProject(L"data"); }

class FlutterWindowTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the accessors below can use the view
  // controller without checking it.
  void SetUp() override {
    ASSERT_TRUE(window_.CreateNativeWindow(L"Tarvel test", {10, 10}, {640, 400}));
    ASSERT_NE(window_.GetViewController(), nullptr);
  }

  FlutterDesktopEngineRef engine() { return window_.GetViewController()->engine()->engine(); }
  FlutterDesktopViewRef view() { return window_.GetViewController()->view()->view(); }
  HWND view_window() { return window_.GetViewController()->view()->GetNativeWindow(); }

  // The demo app starts the Core plugin, which records a heartbeat below this folder; declared
  // first, so it removes what the window's run wrote after the window is gone.
  testing_support::ScopedAppDataFolder app_data_;
  FlutterWindow window_{Project()};
};

TEST_F(FlutterWindowTest, ShowsOnlyAfterTheFirstFrameAndOnlyOnce) {
  // Creation has only registered the next-frame callback and asked for a redraw, so the window
  // must still be hidden.
  EXPECT_FALSE(IsWindowVisible(window_.GetHandle())) << "no frame has been presented yet";
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window_.GetHandle()) != 0; }, kPatience));
  EXPECT_GE(TarvelViewFrameCount(view()), 1u);
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  GetWindowPlacement(window_.GetHandle(), &placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

  // Later frames leave the window as it is.
  ShowWindow(window_.GetHandle(), SW_HIDE);
  // Counted after hiding, so the two further frames come later than the hiding. A callback that
  // ran again would call ShowNormal and make the window visible.
  uint64_t frames = TarvelViewFrameCount(view());
  window_.GetViewController()->ForceRedraw();
  window_.GetViewController()->engine()->ReloadSystemFonts();  // Schedules one more.
  ASSERT_TRUE(WaitUntil([&] { return TarvelViewFrameCount(view()) >= frames + 2; }, kPatience));
  // The condition is never true, so this waits out the full 200 ms.
  WaitUntil([] { return false; }, std::chrono::milliseconds(200));  // Let posted work run.
  EXPECT_FALSE(IsWindowVisible(window_.GetHandle()));
}

TEST_F(FlutterWindowTest, ViewIsTheContentFillingTheClientArea) {
  EXPECT_EQ(GetParent(view_window()), window_.GetHandle());
  RECT client = {}, content = {};
  GetClientRect(window_.GetHandle(), &client);
  GetClientRect(view_window(), &content);
  EXPECT_EQ(content.right, client.right);
  EXPECT_EQ(content.bottom, client.bottom);
  // SWP_NOMOVE makes the two zeros irrelevant. 900 by 650 is the outer size, frame included, so
  // the view is compared with the client area and not with these numbers.
  SetWindowPos(window_.GetHandle(), nullptr, 0, 0, 900, 650, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(window_.GetHandle(), &client);
  GetClientRect(view_window(), &content);
  EXPECT_EQ(content.right, client.right);
  EXPECT_EQ(content.bottom, client.bottom);
}

TEST_F(FlutterWindowTest, PluginsAreRegisteredWithTheEngine) {
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window_.GetHandle()) != 0; }, kPatience));
  testing_support::DartPeer peer(engine());
  const auto& codec = flutter::StandardMethodCodec::GetInstance();
  EXPECT_EQ(
      peer.Send("window_to_front", codec.EncodeMethodCall(flutter::MethodCall{"activate", {}})),
      codec.EncodeSuccessEnvelope(flutter::EncodableValue()))
      << "the window-to-front plugin brings this window to the front";
}

TEST_F(FlutterWindowTest, FontChangeReloadsTheEnginesFonts) {
  EXPECT_EQ(TarvelEngineFontReloadCount(engine()), 0);
  SendMessageW(window_.GetHandle(), WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(TarvelEngineFontReloadCount(engine()), 1);
}

TEST_F(FlutterWindowTest, MessagesTheViewControllerHandlesNeverReachTheBase) {
  flutter::PluginRegistrarWindows* registrar =
      flutter::PluginRegistrarManager::GetInstance().GetRegistrar(
          window_.GetViewController()->engine()->GetRegistrarForPlugin("TestDelegate"));
  // A result ends HandleMessage at once, before the font reload and the base class; nullopt lets
  // other messages continue.
  registrar->RegisterTopLevelWindowProcDelegate(
      [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_FONTCHANGE || message == WM_DESTROY) return 7;
        return std::nullopt;
      });
  EXPECT_EQ(SendMessageW(window_.GetHandle(), WM_FONTCHANGE, 0, 0), 7);
  EXPECT_EQ(TarvelEngineFontReloadCount(engine()), 0) << "font change stopped at the delegate";

  HWND handle = window_.GetHandle();
  // The native window goes away, yet the base class doesn't see WM_DESTROY, so the content isn't
  // released and the old handle stays recorded.
  DestroyWindow(handle);
  EXPECT_NE(window_.GetViewController(), nullptr) << "WM_DESTROY stopped at the delegate";
  EXPECT_EQ(window_.GetHandle(), handle);
}

TEST_F(FlutterWindowTest, AfterClosingLaterMessagesFindNoViewController) {
  // SendMessageW returns only after the message has been handled, so the result can be checked
  // without waiting.
  SendMessageW(window_.GetHandle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(window_.GetViewController(), nullptr);
  EXPECT_EQ(window_.GetHandle(), nullptr);
}

TEST(FlutterWindowFailureTest, WithoutAViewCreationFailsAndNothingShows) {
  // Declared before the window, so that the capture is already running when creation fails.
  testing_support::StderrCapture stderr_text;
  FlutterWindow window(flutter::EngineProject(L"no-such-data-folder"));
  EXPECT_FALSE(window.CreateNativeWindow(L"Tarvel test", {10, 10}, {640, 400}));
  ASSERT_FALSE(stderr_text.Lines().empty());
  EXPECT_EQ(stderr_text.Lines().back(), "Failed to create view controller.");
  WaitUntil([] { return false; }, std::chrono::milliseconds(200));
  // Either outcome will do: no handle at all, or a window that stays hidden.
  EXPECT_FALSE(window.GetHandle() != nullptr && IsWindowVisible(window.GetHandle()));
}

}  // namespace
