#ifndef TESTING_WINDOW_PROBE_H_
#define TESTING_WINDOW_PROBE_H_

// Looking at windows from outside, for tests and the run script's helper (Windows only): find
// a program's top-level windows, wait for a condition while this thread's messages keep
// flowing, and read what a window shows on the screen.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/windows_support.h"

namespace testing_support {

// Calls `condition` every few milliseconds, dispatching this thread's messages in between,
// until it is true (returns true) or `timeout` has passed (returns false).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The top-level windows of class `class_name` that belong to process `process_id` (0: any).
std::vector<HWND> FindTopLevelWindows(const wchar_t* class_name, DWORD process_id);

// The texts of `window`'s child windows (a dialog's static texts and buttons), in their order.
std::vector<std::wstring> ChildWindowTexts(HWND window);

// What the screen shows of a window's client area: rows from the top, 0x00RRGGBB per pixel.
struct ScreenCapture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  // The colour most pixels have, and the share of pixels of that colour and of the rest.
  uint32_t DominantColor() const;
  double ShareOf(uint32_t color) const;
};

// Empty when the window has no client area or the screen cannot be read.
ScreenCapture CaptureClientArea(HWND window);

}  // namespace testing_support

#endif  // TESTING_WINDOW_PROBE_H_
