#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_VIEW_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_VIEW_H_

// Errors: none; a view without a window gives a null handle.

#include "platform/flutter/embedder/flutter_windows.h"

namespace flutter {

// The view of a running engine: the window its frames appear in. Owned by the view controller
// and valid as long as it is; platform thread only.
class FlutterView {
 public:
  explicit FlutterView(FlutterDesktopViewRef view) : view_(view) {}

  FlutterView(const FlutterView&) = delete;
  FlutterView& operator=(const FlutterView&) = delete;

  FlutterDesktopViewRef view() const { return view_; }

#if defined(_WIN32)
  // The view's child window.
  HWND GetNativeWindow() const { return FlutterDesktopViewGetHWND(view_); }
#endif

 private:
  FlutterDesktopViewRef view_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_VIEW_H_
