#ifndef RUNNER_WINDOW_FIT_H_
#define RUNNER_WINDOW_FIT_H_

// Errors: none; any numbers give a rectangle.

// A rectangle of the screen in physical pixels: its top-left corner and its size.
struct ScreenRect {
  int x;
  int y;
  int width;
  int height;

  bool operator==(const ScreenRect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
};

// How far a window's frame (borders, title bar) reaches beyond its client area on each side.
struct FrameThickness {
  int left;
  int top;
  int right;
  int bottom;
};

// Where a top-level window that should cover `window` (its whole rectangle, frame included)
// goes so that all of it lies in `work_area`, the part of its monitor that no task bar covers:
// `window` itself when it lies there already; else moved into it, and made smaller first where
// it is wider or taller than the work area, keeping the aspect of its client area (the window
// less `frame`) and filling the work area's width or height. Where not even the frame fits, each
// side is cut to the work area's. Portable arithmetic for Win32Window, which gives it the
// monitor's work area and the frame at the monitor's DPI.
ScreenRect FitWindowToWorkArea(const ScreenRect& window, const FrameThickness& frame,
                               const ScreenRect& work_area);

#endif  // RUNNER_WINDOW_FIT_H_
