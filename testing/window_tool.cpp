// tarvel_window_tool: what the run script asks of Tarvel's window from outside, under Wine.
//
//   tarvel_window_tool wait-shown SECONDS   waits until the window is visible; prints its
//                                           screen rectangle "x y width height"
//   tarvel_window_tool close                asks every Tarvel window to close (WM_CLOSE)
//
// Exit code 0 on success, 1 when the window did not show in time or there is none, 2 for bad
// usage.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "testing/window_probe.h"

namespace {

constexpr wchar_t kWindowClass[] = L"FLUTTER_RUNNER_WIN32_WINDOW";

HWND VisibleWindow() {
  for (HWND window : testing_support::FindTopLevelWindows(kWindowClass, 0)) {
    if (IsWindowVisible(window)) return window;
  }
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && wcscmp(argv[1], L"wait-shown") == 0) {
    long seconds = wcstol(argv[2], nullptr, 10);
    if (seconds <= 0) return 2;
    if (!testing_support::WaitUntil([] { return VisibleWindow() != nullptr; },
                                    std::chrono::seconds(seconds))) {
      std::fprintf(stderr, "tarvel_window_tool: no visible Tarvel window\n");
      return 1;
    }
    RECT rect = {};
    GetWindowRect(VisibleWindow(), &rect);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
    return 0;
  }
  if (argc == 2 && wcscmp(argv[1], L"close") == 0) {
    auto windows = testing_support::FindTopLevelWindows(kWindowClass, 0);
    for (HWND window : windows) PostMessageW(window, WM_CLOSE, 0, 0);
    return windows.empty() ? 1 : 0;
  }
  std::fprintf(stderr, "usage: tarvel_window_tool wait-shown SECONDS | close\n");
  return 2;
}
