/*
 * Turns the host's content into pixels in a child window with GDI. PresentFrame stores content,
 * size and scale in frame_ and marks the window for painting; WM_PAINT then comes through
 * ViewProcedure to OnPaint, which hands frame_ to DrawFrame. The window finds its view through the
 * pointer in GWLP_USERDATA, set once the window exists and cleared before either of them goes, so
 * messages outside that span get default handling.
 */
#include <memory>
#include <string>
#include <vector>

#include "base/windows_support.h"
#include "platform/flutter/embedder/desktop_view.h"

namespace tarvel_engine {

// GDI objects, released by DeleteObject.
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using ScopedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using ScopedBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

// Selects an object into a DC for one scope.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  // GDI does not properly delete an object that is still selected, so declare the ScopedSelect
  // after the object's owner: it is then destroyed first and puts the previous object back.
  ~ScopedSelect() { SelectObject(dc_, previous_); }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// One presented frame: the host's content laid out for the view's size and scale, which every
// paint draws into the window. There is no off-screen copy of its pixels: a bitmap of the
// window's size costs more to fill the first time (fresh memory) than the whole drawing, and
// the window holds the pixels anyway.
struct NativeFrame {
  // Client size in physical pixels when the frame was made; OnPaint compares it with the window's
  // size to notice a stale frame.
  int width = 0;
  int height = 0;
  double scale = 1.0;
  ViewContent content;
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
// Sizes in pixels at 96 DPI; DrawFrame multiplies them by the frame's scale and cuts off the
// fraction.
constexpr int kMargin = 24;
constexpr int kTitleHeight = 30;
constexpr int kTextHeight = 16;
constexpr int kLineSpacing = 22;

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  // A failed conversion still gives something to draw, a single question mark.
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
        // Only asks for a frame, as PresentFrame reads the new size itself; a burst of size
        // changes before the task runs makes one frame.
        view->ScheduleFrame();
        return 0;
      case WM_NCDESTROY:
        // Reached when something else destroys the window, such as the end of its parent.
        // Forgetting the handle keeps DestroyNativeWindow from destroying it a second time; the
        // message still goes on to the default procedure.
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

ScopedFont MakeFont(int pixel_height, int weight) {
  // A negative height asks for that character height without the internal leading; a positive one
  // would mean the whole cell.
  return ScopedFont(CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
}

void DrawLine(HDC dc, const std::string& text, RECT box) {
  std::wstring wide = Wide(text);
  // The length is passed explicitly, an ampersand is drawn as itself instead of underlining the
  // next letter, and text too wide for the box ends in an ellipsis.
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box,
            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Draws a frame over the whole of `dc`'s window: background first, so nothing of an earlier
// frame is left.
void DrawFrame(HDC dc, const NativeFrame& frame) {
  const int width = frame.width;
  const double scale = frame.scale;
  RECT all = {0, 0, width, frame.height};
  ScopedBrush background(CreateSolidBrush(kBackground));
  FillRect(dc, &all, background.get());
  SetBkMode(dc, TRANSPARENT);

  // At scale 1.5 the margin is 36, the title font 45 high and the rule starts at 36 + 67 = 103, 3
  // pixels thick; the lines follow from 103 + 21 = 124, 33 apart.
  const int margin = static_cast<int>(kMargin * scale);
  int y = margin;
  {
    ScopedFont font = MakeFont(static_cast<int>(kTitleHeight * scale), FW_BOLD);
    ScopedSelect select(dc, font.get());
    SetTextColor(dc, kTitleColor);
    DrawLine(dc, frame.content.title,
             RECT{margin, y, width - margin, y + static_cast<int>(kTitleHeight * scale * 1.4)});
  }
  y += static_cast<int>(kTitleHeight * scale * 1.5);
  // At least one pixel, since a scale below 0.5 would cut the thickness to 0. The parentheses keep
  // the max macro of windows.h from expanding.
  RECT rule = {margin, y, width - margin, y + (std::max)(1, static_cast<int>(2 * scale))};
  ScopedBrush accent(CreateSolidBrush(kAccentColor));
  FillRect(dc, &rule, accent.get());
  y += static_cast<int>(14 * scale);

  ScopedFont font = MakeFont(static_cast<int>(kTextHeight * scale), FW_NORMAL);
  ScopedSelect select(dc, font.get());
  SetTextColor(dc, kTextColor);
  const int spacing = static_cast<int>(kLineSpacing * scale);
  for (const std::string& line : frame.content.lines) {
    // Lines that would start below the window are skipped; the last one drawn may be cut by its
    // edge.
    if (y >= frame.height) break;
    DrawLine(dc, line, RECT{margin, y, width - margin, y + spacing});
    y += spacing;
  }
}

}  // namespace

bool FlutterDesktopView::CreateNativeWindow(std::string* error) {
  RegisterClasses();
  // A child window needs a parent from the start. This one is never shown, so the child stays
  // unseen in spite of WS_VISIBLE until it gets another parent.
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
    // The members are not set yet, so DestroyNativeWindow would not find this window.
    DestroyWindow(parking);
    return false;
  }
  // Messages sent during creation, the first WM_SIZE among them, came before this and schedule no
  // frame.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
  parking_window_ = parking;
  return true;
}

void FlutterDesktopView::DestroyNativeWindow() {
  if (window_ != nullptr) {
    HWND window = static_cast<HWND>(window_);
    // Cut the link first: DestroyWindow sends messages synchronously, and they must not reach a
    // view that is being destroyed.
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

void FlutterDesktopView::PresentFrame(bool invalidate) {
  HWND window = static_cast<HWND>(window_);
  if (window != nullptr) {
    RECT client;
    // Without a window, or when the call fails, the last known size stays in use.
    if (GetClientRect(window, &client)) {
      width_ = client.right - client.left;
      height_ = client.bottom - client.top;
    }
  }
  auto frame = std::make_shared<NativeFrame>();
  frame->width = width_;
  frame->height = height_;
  // 96 DPI is scale 1.0, so 144 DPI gives 1.5; dividing by a floating-point number keeps the
  // fraction.
  frame->scale =
      FlutterDesktopGetDpiForMonitor(
          window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) : nullptr) /
      96.0;
  frame->content = host_->content();
  frame_ = std::move(frame);
  // No background erase is asked for, as DrawFrame fills the whole window itself.
  if (invalidate && window != nullptr) InvalidateRect(window, nullptr, FALSE);
  // Clears frame_scheduled_ too, so a frame task still in the queue finds nothing to do.
  OnPresented();
}

void FlutterDesktopView::OnPaint() {
  HWND window = static_cast<HWND>(window_);
  PAINTSTRUCT paint;
  // Needed on every WM_PAINT, even if nothing changed: it marks the area as painted, and without
  // it Windows would keep sending the message.
  HDC dc = BeginPaint(window, &paint);
  RECT client = {};
  GetClientRect(window, &client);
  if (!frame_ || frame_->width != client.right - client.left ||
      frame_->height != client.bottom - client.top) {
    // After a resize the paint may come before the task posted by WM_SIZE; the frame is then made
    // here and that task does nothing. It passes false because this paint already draws the frame,
    // and invalidating would only cause another one.
    PresentFrame(false);
  }
  DrawFrame(dc, *frame_);
  EndPaint(window, &paint);
}
