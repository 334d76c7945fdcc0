/*
 * Creates real native windows through a small subclass of Win32Window and checks their placement,
 * content, messages, lifetime and theme setting. No test runs a message loop: SendMessageW and
 * SetWindowPos call the window procedure directly on the creating thread, so results can be
 * checked on the next line. Some state outlives a single test: the thread's message queue, the
 * registered window class with its count of live objects, and the user's registry. The tests
 * therefore drain, compare with or restore that state themselves.
 */
#include "runner/win32_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/flutter/embedder/engine_testing.h"

namespace {

constexpr wchar_t kContentClass[] = L"TarvelTestContent";
constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Runs at each content creation. From the second time on RegisterClassW fails because the class
// exists; the result is ignored, since CreateWindowExW then finds the earlier registration.
void RegisterContentClass() {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kContentClass;
  RegisterClassW(&window_class);
}

// A Win32Window whose content is a plain child window, and which records what reached it.
class TestWindow : public Win32Window {
 public:
  HWND content() const { return content_; }
  // Already 1 after the first successful creation, because CreateNativeWindow begins by destroying
  // whatever the object had. The base destructor adds nothing: by then virtual calls no longer
  // reach this subclass.
  int releases = 0;
  int destroy_messages = 0;

 protected:
  // CreateNativeWindow calls this after WM_NCCREATE has stored the handle, so GetHandle() can
  // serve as the parent. The 10 x 10 size is only a start; AttachContent stretches the child over
  // the client area.
  bool CreateContent() override {
    RegisterContentClass();
    content_ = CreateWindowExW(0, kContentClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                               GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (content_ == nullptr) return false;
    AttachContent(content_);
    return true;
  }
  // Only forgets the handle: the system destroys a child window together with its parent. It must
  // bear repeated calls, as one destruction reaches it twice.
  void ReleaseContent() override {
    ++releases;
    content_ = nullptr;
  }
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override {
    if (message == WM_DESTROY) ++destroy_messages;
    return Win32Window::HandleMessage(window, message, wparam, lparam);
  }

 private:
  HWND content_ = nullptr;
};

// Makes the embedding report `dpi` for every monitor while it lives.
class ScopedDpi {
 public:
  // Must come before CreateNativeWindow, which asks the embedding for the DPI when it places the
  // window.
  explicit ScopedDpi(unsigned dpi) { TarvelEngineOverrideMonitorDpi(dpi); }
  ~ScopedDpi() { TarvelEngineOverrideMonitorDpi(0); }
};

// Takes the quit message out of the queue, so a second call answers false unless another was
// posted.
bool QuitPosted() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// A quit message left by an earlier test would otherwise be taken for one posted by the test that
// calls this.
void DrainQuit() {
  while (QuitPosted()) {
  }
}

RECT WindowRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

// A client rectangle starts at (0, 0), so its right and bottom are the width and height.
RECT ClientRectOf(HWND window) {
  RECT rect = {};
  GetClientRect(window, &rect);
  return rect;
}

bool ClassRegistered() {
  WNDCLASSW info;
  return GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::kClassName, &info) != 0;
}

TEST(Win32WindowTest, OriginAndSizeAreScaledByTheMonitorDpi) {
  struct Case {
    unsigned dpi;
    RECT expected;  // left, top, right, bottom
  };
  // Each edge is the scaled origin plus the scaled size, truncated separately: at 144 DPI, 15 +
  // 1920 = 1935 and 15 + 1080 = 1095. This holds only where the work area has room for these
  // rectangles; elsewhere the window would be moved or shrunk.
  const Case kCases[] = {
      {96, {10, 10, 1290, 730}},
      {120, {12, 12, 1612, 912}},
      {144, {15, 15, 1935, 1095}},
      {100, {10, 10, 1343, 760}},  // 10.41 -> 10, 1333.3 -> 1333, 750 -> 750: truncated.
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dpi);
    ScopedDpi dpi(c.dpi);
    TestWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Scaled", {10, 10}, {1280, 720}));
    RECT rect = WindowRect(window.GetHandle());
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    EXPECT_FALSE(IsWindowVisible(window.GetHandle())) << "created hidden";
  }
}

TEST(Win32WindowTest, AWindowLargerThanItsMonitorLiesWholeInTheWorkArea) {
  struct Case {
    unsigned dpi;
    Win32Window::Point origin;
    Win32Window::Size size;
  };
  // Wider, taller, and far off to the right of the screen it opens on.
  const Case kCases[] = {
      {96, {10, 10}, {6000, 1000}}, {144, {10, 10}, {1000, 5000}}, {120, {5000, 10}, {640, 480}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size.width);
    ScopedDpi dpi(c.dpi);
    TestWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Fitted", c.origin, c.size));
    RECT rect = WindowRect(window.GetHandle());
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(window.GetHandle(), MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_GE(rect.left, monitor.rcWork.left);
    EXPECT_GE(rect.top, monitor.rcWork.top);
    EXPECT_LE(rect.right, monitor.rcWork.right);
    EXPECT_LE(rect.bottom, monitor.rcWork.bottom);
    // Made smaller only where it had to be: moved at the size as scaled when that fits.
    const LONG scaled_width = static_cast<LONG>(c.size.width * c.dpi / 96);
    // Multiplies before dividing, so integer arithmetic truncates just once, as Scale does: 480 *
    // 120 / 96 = 600.
    const LONG scaled_height = static_cast<LONG>(c.size.height * c.dpi / 96);
    if (scaled_width <= monitor.rcWork.right - monitor.rcWork.left &&
        scaled_height <= monitor.rcWork.bottom - monitor.rcWork.top) {
      EXPECT_EQ(rect.right - rect.left, scaled_width);
      EXPECT_EQ(rect.bottom - rect.top, scaled_height);
    } else {
      // Both sides shrink even if one alone was too long, because the client area keeps its
      // aspect. With a frame of 16 x 39, 6000 x 1000 in a work area 1920 wide becomes 39 + 961 *
      // 1904 / 5984 = 344 high.
      EXPECT_LT(rect.right - rect.left, scaled_width);
      EXPECT_LT(rect.bottom - rect.top, scaled_height);
    }
  }
}

TEST(Win32WindowTest, ContentFillsTheClientAreaAndFollowsResizes) {
  TestWindow window;
  ASSERT_TRUE(window.CreateNativeWindow(L"Content", {10, 10}, {400, 300}));
  ASSERT_EQ(GetParent(window.content()), window.GetHandle());
  RECT client = ClientRectOf(window.GetHandle());
  RECT content = ClientRectOf(window.content());
  EXPECT_EQ(content.right, client.right);
  EXPECT_EQ(content.bottom, client.bottom);

  // Sends WM_SIZE before it returns, which moves the content. SWP_NOMOVE makes the two zeros
  // meaningless.
  SetWindowPos(window.GetHandle(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  client = ClientRectOf(window.GetHandle());
  content = ClientRectOf(window.content());
  EXPECT_EQ(content.right, client.right);
  EXPECT_EQ(content.bottom, client.bottom);
  // Shows that the resize took effect; equal sizes alone would also be seen if neither window had
  // changed.
  EXPECT_GT(client.right, 400);
}

TEST(Win32WindowTest, ActivationGivesTheContentTheFocus) {
  TestWindow window;
  ASSERT_TRUE(window.CreateNativeWindow(L"Focus", {10, 10}, {400, 300}));
  window.ShowNormal();
  // AttachContent has already focused the content, so the focus is taken away first; otherwise the
  // check would pass without WM_ACTIVATE doing anything.
  SetFocus(nullptr);
  SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), window.content());
}

TEST(Win32WindowTest, DpiChangeAppliesTheSuggestedRectangle) {
  TestWindow window;
  ASSERT_TRUE(window.CreateNativeWindow(L"Dpi", {10, 10}, {400, 300}));
  // The handler reads only this rectangle, not the DPI in wparam, and applies it without fitting
  // it to the work area.
  RECT suggested = {40, 50, 40 + 600, 50 + 450};
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                         reinterpret_cast<LPARAM>(&suggested)),
            0);
  RECT rect = WindowRect(window.GetHandle());
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 500);
}

TEST(Win32WindowTest, CreatingTwiceDestroysTheFirstWindowAndKeepsTheClass) {
  DrainQuit();
  TestWindow window;
  ASSERT_TRUE(window.CreateNativeWindow(L"First", {10, 10}, {300, 200}));
  HWND first = window.GetHandle();
  window.SetQuitWhenClosed(true);
  ASSERT_TRUE(window.CreateNativeWindow(L"Second", {10, 10}, {300, 200}));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(window.GetHandle()));
  EXPECT_NE(window.GetHandle(), first);
  EXPECT_EQ(window.destroy_messages, 1);
  EXPECT_GE(window.releases, 1);
  EXPECT_TRUE(QuitPosted()) << "the first window's destruction ends the loop when asked to";
  EXPECT_TRUE(ClassRegistered()) << "the object still counts as live";
  // The destructor still destroys the second window, and with the flag set that would leave a quit
  // message for later tests.
  window.SetQuitWhenClosed(false);
}

TEST(Win32WindowTest, ClosingEndsTheLoopOnlyWhenAskedTo) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit);
    DrainQuit();
    TestWindow window;
    ASSERT_TRUE(window.CreateNativeWindow(L"Close", {10, 10}, {300, 200}));
    window.SetQuitWhenClosed(quit);
    SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);  // Default processing destroys it.
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(QuitPosted(), quit);
    EXPECT_GE(window.releases, 1);
  }
}

TEST(Win32WindowTest, ReleaseRunsAgainSafelyAndTheClassGoesWithTheLastWindow) {
  int before = Win32Window::LiveWindowCount();
  {
    TestWindow window;
    EXPECT_EQ(Win32Window::LiveWindowCount(), before + 1);
    ASSERT_TRUE(window.CreateNativeWindow(L"Class", {10, 10}, {300, 200}));
    // Read after creation, which has itself called ReleaseContent once.
    int releases = window.releases;
    window.DestroyNativeWindow();
    window.DestroyNativeWindow();
    EXPECT_EQ(window.releases, releases + 3) << "directly, inside WM_DESTROY, and directly again";
    EXPECT_TRUE(ClassRegistered());
  }
  EXPECT_EQ(Win32Window::LiveWindowCount(), before);
  // The class is unregistered only when the count reaches zero, so objects living outside this
  // test would keep it.
  if (before == 0) {
    EXPECT_FALSE(ClassRegistered());
  }
}

// The theme setting is read from the current user's registry, which here is the build's own
// Wine prefix; the test puts the earlier value back.
class ThemeSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD size = sizeof(saved_);
    had_value_ = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                              nullptr, &saved_, &size) == ERROR_SUCCESS;
  }
  void TearDown() override {
    // A value that was absent is deleted again, since writing any number would not restore the
    // unset state.
    if (had_value_) {
      Set(saved_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
    }
  }
  // ASSERT_EQ needs a void function, and its failure leaves only this helper, not the calling
  // test.
  static void Set(DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &value,
                              sizeof(value)),
              ERROR_SUCCESS);
  }

  bool had_value_ = false;
  DWORD saved_ = 0;
};

TEST_F(ThemeSettingTest, ZeroAsksForADarkTitleBarAndOneForALightOne) {
  Set(0);
  EXPECT_EQ(Win32Window::ReadDarkModeSetting(), std::optional<bool>(true));
  Set(1);
  EXPECT_EQ(Win32Window::ReadDarkModeSetting(), std::optional<bool>(false));
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
  EXPECT_EQ(Win32Window::ReadDarkModeSetting(), std::nullopt);
  // Applying with or without a setting, at creation and on a colour change, never fails.
  TestWindow window;
  // The value was just deleted, so creation takes the path that leaves the title bar alone; the
  // message below finds a setting to apply.
  ASSERT_TRUE(window.CreateNativeWindow(L"Theme", {10, 10}, {300, 200}));
  Set(0);
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
}

}  // namespace
