#include <memory>
#include <string>
#include <vector>

#include "base/windows_support.h"
#include "platform/flutter/embedder/desktop_view.h"

namespace tarvel_engine {

// GDI objects, each released by its own function.
struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using ScopedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using ScopedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using ScopedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using ScopedBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

// Selects an object into a DC for one scope.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelect() { SelectObject(dc_, previous_); }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// One drawn frame: a bitmap of the view's size, selected into its own memory DC.
struct NativeFrame {
  ~NativeFrame() {
    if (dc) SelectObject(dc.get(), original_bitmap);
  }
  int width = 0;
  int height = 0;
  ScopedDc dc;
  ScopedBitmap bitmap;
  HGDIOBJ original_bitmap = nullptr;
};

}  // namespace tarvel_engine

namespace {

using tarvel_engine::NativeFrame;
using tarvel_engine::ScopedBrush;
using tarvel_engine::ScopedFont;
using tarvel_engine::ScopedSelect;

constexpr wchar_t kViewClassName[] = L"TarvelFlutterView";
constexpr wchar_t kParkingClassName[] = L"TarvelFlutterViewParking";

// What a frame looks like: a plain light background, the title in a larger bold face over a
// thin accent rule, then the lines.
constexpr COLORREF kBackground = RGB(0xEC, 0xF0, 0xF5);
constexpr COLORREF kTitleColor = RGB(0x1F, 0x3A, 0x5F);
constexpr COLORREF kAccentColor = RGB(0x3C, 0x78, 0xB4);
constexpr COLORREF kTextColor = RGB(0x26, 0x2B, 0x33);
constexpr int kMargin = 24;
constexpr int kTitleHeight = 30;
constexpr int kTextHeight = 16;
constexpr int kLineSpacing = 22;

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  return base::Utf8ToUtf16(utf8, base::InvalidText::kReplace, &wide) ? wide : L"?";
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* view = reinterpret_cast<FlutterDesktopView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view != nullptr) {
    switch (message) {
      case WM_PAINT:
        view->OnPaint();
        return 0;
      case WM_ERASEBKGND:
        return 1;  // Every frame covers the whole window.
      case WM_SIZE:
        view->ScheduleFrame();
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        view->OnWindowGone();
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterClasses() {
  WNDCLASSW view_class = {};
  view_class.lpfnWndProc = &ViewProcedure;
  view_class.hInstance = base::CurrentModule();
  view_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  view_class.lpszClassName = kViewClassName;
  RegisterClassW(&view_class);  // Registered by an earlier view already: fine.
  WNDCLASSW parking_class = {};
  parking_class.lpfnWndProc = &DefWindowProcW;
  parking_class.hInstance = base::CurrentModule();
  parking_class.lpszClassName = kParkingClassName;
  RegisterClassW(&parking_class);
}

// A frame of the given size to draw into; null when GDI cannot make one.
std::shared_ptr<NativeFrame> NewFrame(int width, int height) {
  auto frame = std::make_shared<NativeFrame>();
  frame->width = width;
  frame->height = height;
  frame->dc.reset(CreateCompatibleDC(nullptr));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = (std::max)(width, 1);
  info.bmiHeader.biHeight = -(std::max)(height, 1);  // Top-down rows.
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  frame->bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!frame->dc || !frame->bitmap) return nullptr;
  frame->original_bitmap = SelectObject(frame->dc.get(), frame->bitmap.get());
  return frame;
}

ScopedFont MakeFont(int pixel_height, int weight) {
  return ScopedFont(CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
}

void DrawLine(HDC dc, const std::string& text, RECT box) {
  std::wstring wide = Wide(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box,
            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void DrawContent(HDC dc, int width, int height, double scale, const std::string& title,
                 const std::vector<std::string>& lines) {
  RECT all = {0, 0, width, height};
  ScopedBrush background(CreateSolidBrush(kBackground));
  FillRect(dc, &all, background.get());
  SetBkMode(dc, TRANSPARENT);

  const int margin = static_cast<int>(kMargin * scale);
  int y = margin;
  {
    ScopedFont font = MakeFont(static_cast<int>(kTitleHeight * scale), FW_BOLD);
    ScopedSelect select(dc, font.get());
    SetTextColor(dc, kTitleColor);
    DrawLine(dc, title,
             RECT{margin, y, width - margin, y + static_cast<int>(kTitleHeight * scale * 1.4)});
  }
  y += static_cast<int>(kTitleHeight * scale * 1.5);
  RECT rule = {margin, y, width - margin, y + (std::max)(1, static_cast<int>(2 * scale))};
  ScopedBrush accent(CreateSolidBrush(kAccentColor));
  FillRect(dc, &rule, accent.get());
  y += static_cast<int>(14 * scale);

  ScopedFont font = MakeFont(static_cast<int>(kTextHeight * scale), FW_NORMAL);
  ScopedSelect select(dc, font.get());
  SetTextColor(dc, kTextColor);
  const int spacing = static_cast<int>(kLineSpacing * scale);
  for (const std::string& line : lines) {
    if (y >= height) break;
    DrawLine(dc, line, RECT{margin, y, width - margin, y + spacing});
    y += spacing;
  }
}

}  // namespace

bool FlutterDesktopView::CreateNativeWindow(std::string* error) {
  RegisterClasses();
  HWND parking = CreateWindowExW(WS_EX_TOOLWINDOW, kParkingClassName, L"", WS_POPUP, 0, 0, width_,
                                 height_, nullptr, nullptr, base::CurrentModule(), nullptr);
  if (parking == nullptr) {
    *error = "the view's window cannot be created (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  HWND window =
      CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width_,
                      height_, parking, nullptr, base::CurrentModule(), nullptr);
  if (window == nullptr) {
    *error = "the view's window cannot be created (error " + std::to_string(GetLastError()) + ")";
    DestroyWindow(parking);
    return false;
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
  parking_window_ = parking;
  return true;
}

void FlutterDesktopView::DestroyNativeWindow() {
  if (window_ != nullptr) {
    HWND window = static_cast<HWND>(window_);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    window_ = nullptr;
  }
  if (parking_window_ != nullptr) {
    DestroyWindow(static_cast<HWND>(parking_window_));
    parking_window_ = nullptr;
  }
  frame_.reset();
}

void FlutterDesktopView::DrawAndPresent(bool invalidate) {
  HWND window = static_cast<HWND>(window_);
  int width = width_;
  int height = height_;
  if (window != nullptr) {
    RECT client;
    if (GetClientRect(window, &client)) {
      width = client.right - client.left;
      height = client.bottom - client.top;
    }
  }
  width_ = width;
  height_ = height;

  // The bitmap of the last frame is drawn over when the size is the same: a new one of a few
  // megabytes per frame costs more than the drawing.
  std::shared_ptr<NativeFrame> frame = frame_;
  if (!frame || frame->width != width || frame->height != height) frame = NewFrame(width, height);
  if (frame) {
    UINT dpi = FlutterDesktopGetDpiForMonitor(
        window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) : nullptr);
    const tarvel_engine::ViewContent& content = host_->content();
    DrawContent(frame->dc.get(), width, height, dpi / 96.0, content.title, content.lines);
    GdiFlush();
    frame_ = std::move(frame);
  }
  // A frame that GDI could not draw is still a frame of the engine: what the window shows
  // stays the last good one.
  if (invalidate && window != nullptr) InvalidateRect(window, nullptr, FALSE);
  OnPresented();
}

void FlutterDesktopView::OnPaint() {
  HWND window = static_cast<HWND>(window_);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client = {};
  GetClientRect(window, &client);
  if (!frame_ || frame_->width != client.right - client.left ||
      frame_->height != client.bottom - client.top) {
    DrawAndPresent(false);
  }
  if (frame_ && frame_->dc) {
    BitBlt(dc, 0, 0, frame_->width, frame_->height, frame_->dc.get(), 0, 0, SRCCOPY);
  }
  EndPaint(window, &paint);
}
