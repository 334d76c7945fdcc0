/*
 * Finds windows through the system's enumeration calls, keeps the thread's messages moving during
 * a wait, and copies screen pixels into an array whose colours can be counted. The enumeration
 * callbacks get the caller's local collector through their LPARAM and fill it before the
 * enumerating call returns. A capture reads the screen, not the window, so whatever covers the
 * window is in it too.
 */
#include "testing/window_probe.h"

#include <map>
#include <memory>
#include <type_traits>

namespace testing_support {
namespace {

struct Search {
  const wchar_t* class_name;
  DWORD process_id;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (wcscmp(name, search->class_name) == 0 &&
      (search->process_id == 0 || owner == search->process_id)) {
    search->found.push_back(window);
  }
  // TRUE keeps the enumeration going; FALSE would end it at this window.
  return TRUE;
}

BOOL CALLBACK CollectText(HWND window, LPARAM data) {
  auto* texts = reinterpret_cast<std::vector<std::wstring>*>(data);
  // The size passed to GetWindowTextW includes the terminating null: "OK" needs 3, and the
  // returned 2 trims the string again. A window without text still adds an empty entry.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  texts->push_back(text);
  return TRUE;
}

struct WindowDc {
  HWND window;
  HDC dc;
  ~WindowDc() {
    if (dc != nullptr) ReleaseDC(window, dc);
  }
};

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG message;
    // Messages go first, so the condition sees their effects; it is checked at least once, even
    // with a zero timeout.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Wakes early for new input, and after 20 ms at the latest to notice changes that bring no
    // message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

std::vector<HWND> FindTopLevelWindows(const wchar_t* class_name, DWORD process_id) {
  Search search{class_name, process_id, {}};
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<std::wstring> ChildWindowTexts(HWND window) {
  std::vector<std::wstring> texts;
  EnumChildWindows(window, &CollectText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

uint32_t ScreenCapture::DominantColor() const {
  std::map<uint32_t, size_t> counts;
  for (uint32_t pixel : pixels) ++counts[pixel];
  uint32_t best = 0;
  size_t best_count = 0;
  for (const auto& entry : counts) {
    // The map runs in ascending order, so on a tie the smallest colour value wins; without pixels
    // the result is 0, the same as black.
    if (entry.second > best_count) {
      best = entry.first;
      best_count = entry.second;
    }
  }
  return best;
}

double ScreenCapture::ShareOf(uint32_t color) const {
  if (pixels.empty()) return 0;
  size_t count = 0;
  for (uint32_t pixel : pixels) count += pixel == color ? 1 : 0;
  return static_cast<double>(count) / pixels.size();
}

ScreenCapture CaptureClientArea(HWND window) {
  ScreenCapture capture;
  RECT client = {};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return capture;
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  WindowDc screen{nullptr, GetDC(nullptr)};
  if (screen.dc == nullptr) return capture;
  struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
  };
  struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
  };
  std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter> memory(CreateCompatibleDC(screen.dc));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  // A negative height puts the top row first; at 32 bits per pixel the rows have no padding.
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> bitmap(
      CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap) return capture;
  HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  if (BitBlt(memory.get(), 0, 0, client.right, client.bottom, screen.dc, origin.x, origin.y,
             SRCCOPY)) {
    // GDI may batch drawing, so the copy must be finished before the bits are read directly.
    GdiFlush();
    capture.width = client.right;
    capture.height = client.bottom;
    const auto* words = static_cast<const uint32_t*>(bits);
    capture.pixels.assign(words, words + static_cast<size_t>(client.right) * client.bottom);
    // The top byte carries no colour; left in, it could make equal colours differ.
    for (uint32_t& pixel : capture.pixels) pixel &= 0x00FFFFFF;
  }
  // A bitmap still selected into a DC cannot be deleted, and `bitmap` is destroyed before
  // `memory`.
  SelectObject(memory.get(), previous);
  return capture;
}

}  // namespace testing_support
