#ifndef RUNNER_FLUTTER_WINDOW_H_
#define RUNNER_FLUTTER_WINDOW_H_

// Errors: nothing throws; a view that cannot be created makes CreateNativeWindow return false.

#include <memory>

#include "base/windows_support.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/flutter_view_controller.h"
#include "runner/win32_window.h"

// The program's top-level window: a Win32Window whose content is the Flutter view. When its
// native window exists it starts the engine with a view of the client area's size, registers
// every plugin, hosts the view, and shows itself once the engine has presented its first
// frame. Every message goes to the view controller first; font changes also reach the engine.
//
// Owned by wWinMain; main thread only. A view that cannot be created makes
// CreateNativeWindow return false and the window never shows.
class FlutterWindow : public Win32Window {
 public:
  explicit FlutterWindow(const flutter::EngineProject& project);
  ~FlutterWindow() override;

  // The engine and view while the content exists; null before, after and on failure to start.
  flutter::FlutterViewController* GetViewController() const { return view_controller.get(); }

 protected:
  bool CreateContent() override;
  void ReleaseContent() override;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

 private:
  flutter::EngineProject project;
  std::unique_ptr<flutter::FlutterViewController> view_controller;
};

#endif  // RUNNER_FLUTTER_WINDOW_H_
