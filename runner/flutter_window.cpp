#include "runner/flutter_window.h"

#include <optional>
#include <utility>

#include "runner/plugin_registrant.h"

FlutterWindow::FlutterWindow(const flutter::EngineProject& project) : project(project) {}

// The base destructor can only reach its own ReleaseContent, so the view controller goes here.
FlutterWindow::~FlutterWindow() { view_controller.reset(); }

bool FlutterWindow::CreateContent() {
  if (!Win32Window::CreateContent()) return false;

  RECT frame = ClientBounds();
  view_controller = std::make_unique<flutter::FlutterViewController>(
      frame.right - frame.left, frame.bottom - frame.top, project);
  if (!view_controller->engine() || !view_controller->view()) return false;

  RegisterAllPlugins(view_controller->engine());
  AttachContent(view_controller->view()->GetNativeWindow());

  view_controller->engine()->SetNextFrameCallback([this]() { ShowNormal(); });
  // A first frame even when nothing else asks for one: the window shows only after it.
  view_controller->ForceRedraw();
  return true;
}

void FlutterWindow::ReleaseContent() {
  if (view_controller) {
    std::unique_ptr<flutter::FlutterViewController> released = std::move(view_controller);
    released.reset();
  }
}

LRESULT FlutterWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
  if (view_controller) {
    std::optional<LRESULT> result =
        view_controller->HandleTopLevelWindowProc(window, message, wparam, lparam);
    if (result) return *result;
  }
  if (message == WM_FONTCHANGE && view_controller && view_controller->engine() != nullptr) {
    view_controller->engine()->ReloadSystemFonts();
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}
