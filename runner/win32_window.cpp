// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
// clang-format on

#include "runner/win32_window.h"

#include "base/no_destructor.h"
#include "platform/flutter/embedder/flutter_windows.h"
#include "runner/resources/resource.h"
#include "runner/window_fit.h"

namespace {

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kUseImmersiveDarkMode = 20;

// Win32Window objects that exist; changed only on the thread that creates windows.
int live_window_count = 0;

// Whether the window class is registered. Created on first use and never freed, so that a
// window destroyed during static teardown still finds it.
struct HostWindowClass {
  bool registered = false;
};

HostWindowClass& GetHostWindowClass() {
  static base::NoDestructor<HostWindowClass> host_window_class;
  return *host_window_class;
}

void RegisterWindowClassIfNeeded() {
  HostWindowClass& host_window_class = GetHostWindowClass();
  if (host_window_class.registered) return;
  WNDCLASSW window_class = {};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &Win32Window::WindowProcedure;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = 0;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = nullptr;
  window_class.lpszMenuName = nullptr;
  window_class.lpszClassName = Win32Window::kClassName;
  // A failure shows as a failing window creation.
  RegisterClassW(&window_class);
  host_window_class.registered = true;
}

void UnregisterWindowClass() {
  HostWindowClass& host_window_class = GetHostWindowClass();
  UnregisterClassW(Win32Window::kClassName, nullptr);
  host_window_class.registered = false;
}

// Truncates toward zero, as the window's origin and size are specified.
int Scale(int source, double scale_factor) { return static_cast<int>(source * scale_factor); }

// The frame that a window of `style` has around its client area at `dpi`: AdjustWindowRectExForDpi
// where the system has it (Windows 10 1607 on), else the frame at the system's DPI.
FrameThickness FrameAt(DWORD style, UINT dpi) {
  RECT rect = {0, 0, 0, 0};
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  // user32 is loaded already (this program imports it); looked up by name, never loaded.
  static const AdjustForDpi adjust_for_dpi = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&rect, style, FALSE, 0, dpi)) {
    rect = RECT{0, 0, 0, 0};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
  }
  return FrameThickness{-rect.left, -rect.top, rect.right, rect.bottom};
}

// `window` made to lie whole in the work area of `monitor`, as FitWindowToWorkArea says.
ScreenRect FitToMonitor(const ScreenRect& window, HMONITOR monitor, DWORD style, UINT dpi) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return window;
  const RECT& work = info.rcWork;
  return FitWindowToWorkArea(
      window, FrameAt(style, dpi),
      ScreenRect{work.left, work.top, work.right - work.left, work.bottom - work.top});
}

// Lets the system scale the title bar and borders with the DPI, where it can (Windows 10
// 1607 on; with per-monitor v2 awareness the system does it by itself).
void EnableFullDpiSupportIfAvailable(HWND window) {
  HMODULE user32 = base::LoadSystemLibrary(L"user32.dll");
  if (user32 == nullptr) return;
  using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable != nullptr) enable(window);
  FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() { ++live_window_count; }

Win32Window::~Win32Window() {
  --live_window_count;
  // A derived window's content went with its own destructor: only the window is left.
  DestroyWindowHandle();
}

int Win32Window::LiveWindowCount() { return live_window_count; }

bool Win32Window::CreateNativeWindow(const std::wstring& title, const Point& origin,
                                     const Size& size) {
  DestroyNativeWindow();
  RegisterWindowClassIfNeeded();

  const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
  UINT dpi = FlutterDesktopGetDpiForMonitor(monitor);
  double scale_factor = dpi / 96.0;

  // Where it fits, as scaled; else moved, and made smaller where it must, so that all of it
  // lies in the monitor's work area.
  const ScreenRect placed =
      FitToMonitor(ScreenRect{Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
                              Scale(size.width, scale_factor), Scale(size.height, scale_factor)},
                   monitor, WS_OVERLAPPEDWINDOW, dpi);

  HWND window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, placed.x,
                                placed.y, placed.width, placed.height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (window == nullptr) return false;

  ApplySystemTheme(window);
  return CreateContent();
}

bool Win32Window::ShowNormal() { return ShowWindow(window_handle, SW_SHOWNORMAL) != 0; }

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableFullDpiSupportIfAvailable(window);
    self->window_handle = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) return self->HandleMessage(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      window_handle = nullptr;
      DestroyNativeWindow();
      if (quit_when_closed) PostQuitMessage(0);
      return 0;

    case WM_DPICHANGED: {
      auto* suggested = reinterpret_cast<RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_SIZE: {
      RECT rect = ClientBounds();
      if (content_handle != nullptr) {
        MoveWindow(content_handle, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, TRUE);
      }
      return 0;
    }

    case WM_ACTIVATE:
      if (content_handle != nullptr) SetFocus(content_handle);
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
  }
  // The stored handle, not the message's window: after WM_DESTROY it is null, and the final
  // WM_NCDESTROY gets no default processing.
  return DefWindowProcW(window_handle, message, wparam, lparam);
}

void Win32Window::DestroyNativeWindow() {
  ReleaseContent();
  DestroyWindowHandle();
}

void Win32Window::DestroyWindowHandle() {
  if (window_handle != nullptr) {
    DestroyWindow(window_handle);
    window_handle = nullptr;
  }
  if (live_window_count == 0) UnregisterWindowClass();
}

void Win32Window::AttachContent(HWND content) {
  content_handle = content;
  SetParent(content, window_handle);
  RECT frame = ClientBounds();
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
             TRUE);
  SetFocus(content_handle);
}

RECT Win32Window::ClientBounds() {
  RECT frame = {};
  GetClientRect(window_handle, &frame);
  return frame;
}

void Win32Window::SetQuitWhenClosed(bool quit) { quit_when_closed = quit; }

bool Win32Window::CreateContent() { return true; }

void Win32Window::ReleaseContent() {}

std::optional<bool> Win32Window::ReadDarkModeSetting() {
  DWORD light_mode = 0;
  DWORD light_mode_size = sizeof(light_mode);
  LSTATUS result = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD,
                                nullptr, &light_mode, &light_mode_size);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return light_mode == 0;
}

void Win32Window::ApplySystemTheme(HWND window) {
  std::optional<bool> dark = ReadDarkModeSetting();
  if (!dark) return;
  // DwmSetWindowAttribute of the system's dwmapi.dll, looked up once and kept: dwmapi is not
  // among the libraries that Windows always takes from the system folder, so an import of it
  // would load a file of that name put beside the program.
  using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const SetWindowAttribute set_window_attribute = [] {
    HMODULE dwmapi = base::LoadSystemLibrary(L"dwmapi.dll");
    return dwmapi == nullptr ? nullptr
                             : reinterpret_cast<SetWindowAttribute>(reinterpret_cast<void*>(
                                   GetProcAddress(dwmapi, "DwmSetWindowAttribute")));
  }();
  if (set_window_attribute == nullptr) return;
  BOOL enable_dark_mode = *dark ? TRUE : FALSE;
  set_window_attribute(window, kUseImmersiveDarkMode, &enable_dark_mode, sizeof(enable_dark_mode));
}
