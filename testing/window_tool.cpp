// tarvel_window_tool: what the run script asks of Tarvel's window from outside, under Wine.
//
//   tarvel_window_tool wait-shown SECONDS   waits until the window is visible; prints its
//                                           screen rectangle "x y width height"
//   tarvel_window_tool placement SECONDS    waits as wait-shown; prints where the window lies on
//                                           its monitor: "window X Y WIDTH HEIGHT client WIDTH
//                                           HEIGHT work X Y WIDTH HEIGHT dpi DPI" (the work
//                                           area of the window's monitor, the window's DPI)
//   tarvel_window_tool close                asks every Tarvel window to close (WM_CLOSE) and
//                                           waits for their programs to end; prints how many
//                                           milliseconds that took
//
// Exit code 0 on success, 1 when the window did not show in time, there is none or its program
// did not end within a minute, 2 for bad usage.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "testing/window_probe.h"

namespace {

constexpr wchar_t kWindowClass[] = L"FLUTTER_RUNNER_WIN32_WINDOW";

HWND VisibleWindow() {
  for (HWND window : testing_support::FindTopLevelWindows(kWindowClass, 0)) {
    if (IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// The DPI that `window` was scaled for: GetDpiForWindow, looked up where the system has it.
unsigned DpiOf(HWND window) {
  using GetDpiForWindow = UINT(WINAPI*)(HWND);
  auto get_dpi = reinterpret_cast<GetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return get_dpi == nullptr ? 96 : get_dpi(window);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && (wcscmp(argv[1], L"wait-shown") == 0 || wcscmp(argv[1], L"placement") == 0)) {
    long seconds = wcstol(argv[2], nullptr, 10);
    if (seconds <= 0) return 2;
    if (!testing_support::WaitUntil([] { return VisibleWindow() != nullptr; },
                                    std::chrono::seconds(seconds))) {
      std::fprintf(stderr, "tarvel_window_tool: no visible Tarvel window\n");
      return 1;
    }
    HWND window = VisibleWindow();
    RECT rect = {};
    GetWindowRect(window, &rect);
    if (wcscmp(argv[1], L"wait-shown") == 0) {
      std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top);
      return 0;
    }
    RECT client = {};
    GetClientRect(window, &client);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    std::printf("window %ld %ld %ld %ld client %ld %ld work %ld %ld %ld %ld dpi %u\n", rect.left,
                rect.top, rect.right - rect.left, rect.bottom - rect.top, client.right,
                client.bottom, work.left, work.top, work.right - work.left, work.bottom - work.top,
                DpiOf(window));
    return 0;
  }
  if (argc == 2 && wcscmp(argv[1], L"close") == 0) {
    auto windows = testing_support::FindTopLevelWindows(kWindowClass, 0);
    if (windows.empty()) return 1;
    // Opened before the close is asked for, so that no end can pass unseen.
    std::vector<base::ScopedHandle> processes;
    for (HWND window : windows) {
      DWORD id = 0;
      GetWindowThreadProcessId(window, &id);
      processes.emplace_back(OpenProcess(SYNCHRONIZE, FALSE, id));
    }
    auto start = std::chrono::steady_clock::now();
    for (HWND window : windows) PostMessageW(window, WM_CLOSE, 0, 0);
    for (const base::ScopedHandle& process : processes) {
      if (process.IsValid() && WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "tarvel_window_tool: the program did not end\n");
        return 1;
      }
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("%lld\n", static_cast<long long>(elapsed.count()));
    return 0;
  }
  std::fprintf(stderr,
               "usage: tarvel_window_tool wait-shown SECONDS | placement SECONDS | close\n");
  return 2;
}
