#ifndef PLATFORM_FLUTTER_EMBEDDER_DESKTOP_VIEW_H_
#define PLATFORM_FLUTTER_EMBEDDER_DESKTOP_VIEW_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/flutter/embedder/flutter_windows.h"
#include "platform/flutter/embedder/view_host.h"

namespace tarvel_engine {
struct NativeFrame;
}  // namespace tarvel_engine

// The engine's view: where the application's content becomes frames. On Windows a child window
// (parked in a hidden window of its own until the host makes it its content) whose frames are
// the content laid out for the window's size and scale, presented before the window is ever
// visible; WM_PAINT draws the last presented frame with GDI straight into the window,
// presenting one first when there is none yet or the size changed. Elsewhere there is no window and
// a frame is presented to nobody, but counted and reported like any other.
//
// Owned by its view controller and destroyed before the engine. Platform thread only.
//
// Attaches itself to its host once created (a frame is scheduled whenever the host's content
// changes) and detaches in its destructor.
//
// Errors: Create returns null with the reason in `error`.
struct FlutterDesktopView {
 public:
  [[nodiscard]] static std::unique_ptr<FlutterDesktopView> Create(tarvel_engine::ViewHost* host,
                                                                  int width, int height,
                                                                  std::string* error);
  // Detaches from the engine and destroys the window.
  ~FlutterDesktopView();

  FlutterDesktopView(const FlutterDesktopView&) = delete;
  FlutterDesktopView& operator=(const FlutterDesktopView&) = delete;

  // Draws and presents a frame soon, from the platform thread's loop; several requests before
  // it runs make one frame, and none when another frame is presented first.
  void ScheduleFrame();
  // Draws and presents a frame now.
  void ForceRedraw();

  uint64_t frame_count() const { return frame_count_; }
  // The native window: an HWND on Windows, null elsewhere.
  void* native_window() const { return window_; }
  tarvel_engine::ViewHost* host() const { return host_; }

  // Called by the view's window procedure.
  void OnPaint();
  void OnWindowGone() { window_ = nullptr; }

 private:
  FlutterDesktopView(tarvel_engine::ViewHost* host, int width, int height);

  // The system's part: make the window, lay the host's content out into a frame for the
  // window's size and present it (`invalidate`: ask the window to paint it), destroy the window.
  [[nodiscard]] bool CreateNativeWindow(std::string* error);
  void PresentFrame(bool invalidate);
  void DestroyNativeWindow();

  // Counts the frame and tells the host.
  void OnPresented();

  tarvel_engine::ViewHost* host_;
  int width_;
  int height_;
  void* window_ = nullptr;          // HWND of the view on Windows.
  void* parking_window_ = nullptr;  // Its first parent, hidden, on Windows.
  // The last presented frame on Windows (shared only so that its type stays private to that
  // file).
  std::shared_ptr<tarvel_engine::NativeFrame> frame_;
  uint64_t frame_count_ = 0;
  bool frame_scheduled_ = false;
  // Shared with posted frame tasks, which find null once the view is gone.
  std::shared_ptr<FlutterDesktopView*> self_;
};

#endif  // PLATFORM_FLUTTER_EMBEDDER_DESKTOP_VIEW_H_
