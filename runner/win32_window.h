#ifndef RUNNER_WIN32_WINDOW_H_
#define RUNNER_WIN32_WINDOW_H_

// Errors: nothing throws; a window that cannot be created makes CreateNativeWindow return false.

#include <optional>
#include <string>

#include "base/windows_support.h"

// The base of the program's top-level window: registers the window class while windows of it
// exist, creates the window hidden, sized for the DPI of the monitor it opens on and within
// that monitor's work area, keeps the
// title bar dark or light as the user's theme setting says, hosts one child window as its
// content (filling the client area, given the focus), follows DPI changes, and can end the
// message loop when it is destroyed. A subclass supplies the content through CreateContent
// and ReleaseContent and may see messages first through HandleMessage.
//
// Owned by whoever creates it (wWinMain); used only on the thread that creates it, which runs
// its message loop. Failures are not reported beyond CreateNativeWindow's false.
class Win32Window {
 public:
  // Logical pixels; scaled by the monitor's DPI when the window is created.
  struct Point {
    int x;
    int y;
  };
  struct Size {
    int width;
    int height;
  };

  static constexpr wchar_t kClassName[] = L"FLUTTER_RUNNER_WIN32_WINDOW";

  Win32Window();
  virtual ~Win32Window();

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window (hidden) with `title` at `origin` and `size`, scaled by the DPI
  // of the monitor nearest to the unscaled origin, after destroying any earlier one of this
  // object. Where the scaled window does not lie whole in that monitor's work area it is moved
  // into it, and made smaller where it must (FitWindowToWorkArea). False when the window or its
  // content cannot be created.
  [[nodiscard]] bool CreateNativeWindow(const std::wstring& title, const Point& origin,
                                        const Size& size);

  // Shows the window normally; true when it was visible before (ShowWindow's answer).
  bool ShowNormal();

  // Releases the content and destroys the native window, if there is one.
  void DestroyNativeWindow();

  // The native window; null before creation and after destruction.
  HWND GetHandle() const { return window_handle; }

  // Whether destroying the native window posts the quit message that ends the loop.
  void SetQuitWhenClosed(bool quit_when_closed);

  // The client area of the native window.
  RECT ClientBounds();

  // The window procedure of the class: hands messages to the object stored in the window.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept;

  // Sets the title bar of `window` dark or light as the user's setting says.
  static void ApplySystemTheme(HWND window);

  // What the user's "AppsUseLightTheme" setting asks for: true for a dark title bar, false for
  // a light one, nothing when the setting cannot be read.
  static std::optional<bool> ReadDarkModeSetting();

  // How many Win32Window objects exist.
  static int LiveWindowCount();

 protected:
  // The object's message handler; the base handles destruction, size, activation, DPI and
  // theme changes and gives everything else default processing.
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

  // Called once the native window exists; false fails the creation. The base has no content.
  virtual bool CreateContent();

  // Called before the native window goes; may run more than once, also with no content.
  virtual void ReleaseContent();

  // Makes `content` the child window that fills the client area and has the focus.
  void AttachContent(HWND content);

 private:
  // Destroys the native window, if there is one, without touching the content.
  void DestroyWindowHandle();

  bool quit_when_closed = false;
  HWND window_handle = nullptr;
  HWND content_handle = nullptr;
};

#endif  // RUNNER_WIN32_WINDOW_H_
