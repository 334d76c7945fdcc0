/*
 * Offers a top-level window message to the engine through the view controller's C interface and
 * turns the handled flag into an optional.
 */
#include "platform/flutter/client_wrapper/flutter_view_controller.h"

namespace flutter {

std::optional<LRESULT> FlutterViewController::HandleTopLevelWindowProc(HWND hwnd, UINT message,
                                                                       WPARAM wparam,
                                                                       LPARAM lparam) {
  if (controller_ == nullptr) return std::nullopt;
  LRESULT result = 0;
  if (FlutterDesktopViewControllerHandleTopLevelWindowProc(controller_, hwnd, message, wparam,
                                                           lparam, &result)) {
    // A handled message may well have the result 0, so callers must test the optional, not the
    // number.
    return result;
  }
  return std::nullopt;
}

}  // namespace flutter
