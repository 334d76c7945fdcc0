// The parts of the exported C interface that take or give window-system handles.

#include <atomic>

#include "base/windows_support.h"
#include "platform/flutter/embedder/desktop_engine.h"
#include "platform/flutter/embedder/desktop_view.h"
#include "platform/flutter/embedder/flutter_windows.h"
#include "platform/flutter/embedder/monitor_dpi.h"
#include "platform/flutter/embedder/view_controller.h"

namespace {

constexpr UINT kDefaultDpi = 96;

}  // namespace

// A null view gives a null handle. The cast relies on native_window() holding a window handle on
// this platform.
HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view) {
  return view == nullptr ? nullptr : static_cast<HWND>(view->native_window());
}

bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef controller, HWND hwnd, UINT message, WPARAM wparam,
    LPARAM lparam, LRESULT* result) {
  // With no controller there are no delegates to ask, and false tells the caller that the message
  // was not handled.
  if (controller == nullptr) return false;
  // A copy: a delegate may add or remove delegates while it runs.
  for (const auto& delegate : controller->engine()->WindowProcDelegates()) {
    // Zeroed for each delegate, so a value left by one that declined never reaches the caller.
    LRESULT delegate_result = 0;
    if (delegate.callback(hwnd, message, wparam, lparam, delegate.user_data, &delegate_result)) {
      // The first delegate that returns true ends the loop. The caller's result is written only
      // then, so after false it holds what it held before.
      if (result != nullptr) *result = delegate_result;
      return true;
    }
  }
  return false;
}

UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor) {
  unsigned forced = tarvel_engine::MonitorDpiOverride().load();
  // A forced value wins for every monitor, before the library is looked up: with 144 set, the
  // answer is 144.
  if (forced != 0) return forced;
  // shcore.dll exists from Windows 8.1 on; looked up at run time so that the embedding loads
  // without it.
  HMODULE shcore = base::LoadSystemLibrary(L"shcore.dll");
  if (shcore == nullptr) return kDefaultDpi;
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  auto get_dpi = reinterpret_cast<GetDpiForMonitorFunction>(
      reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  UINT dpi = kDefaultDpi;
  if (get_dpi != nullptr) {
    UINT dpi_x = 0, dpi_y = 0;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    // Only the horizontal figure is used. A failed call or a zero leaves dpi at 96.
    if (SUCCEEDED(get_dpi(monitor, kEffectiveDpi, &dpi_x, &dpi_y)) && dpi_x != 0) dpi = dpi_x;
  }
  // Released only after the last use of get_dpi, whose address is good only while the library
  // stays loaded.
  FreeLibrary(shcore);
  return dpi;
}

void FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopWindowProcCallback delegate,
    void* user_data) {
  if (registrar == nullptr || delegate == nullptr) return;
  registrar->engine->AddWindowProcDelegate(registrar, delegate, user_data);
}

void FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopWindowProcCallback delegate) {
  if (registrar == nullptr || delegate == nullptr) return;
  // No user_data is passed: the registrar and the callback together say what to remove.
  registrar->engine->RemoveWindowProcDelegate(registrar, delegate);
}
