#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_VIEW_CONTROLLER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_VIEW_CONTROLLER_H_

#include <memory>
#include <optional>

#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/flutter_view.h"
#include "platform/flutter/embedder/flutter_windows.h"

namespace flutter {

// A running engine with a view of a given size: what a window hosts as its content. Creating
// it starts the engine from the project; destroying it destroys the view, then the engine with
// every plugin registrar and the plugins they own. Owned by the hosting window; platform
// thread only (the thread that creates it becomes the engine's platform thread).
//
// Errors: when the engine cannot start, "Failed to create view controller." goes to standard
// error and both engine() and view() are null; the object may still be destroyed normally.
class FlutterViewController {
 public:
  FlutterViewController(int width, int height, const EngineProject& project);
  ~FlutterViewController();

  FlutterViewController(const FlutterViewController&) = delete;
  FlutterViewController& operator=(const FlutterViewController&) = delete;

  // Null when creation failed.
  FlutterEngine* engine() const { return engine_.get(); }
  FlutterView* view() const { return view_.get(); }

  // Draws and presents a frame now.
  void ForceRedraw();

#if defined(_WIN32)
  // Offers a message of the hosting top-level window to the engine and its plugins first: the
  // result when one of them handled it, nothing otherwise.
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                                  LPARAM lparam);
#endif

 private:
  std::unique_ptr<FlutterEngine> engine_;
  FlutterDesktopViewControllerRef controller_ = nullptr;
  std::unique_ptr<FlutterView> view_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_VIEW_CONTROLLER_H_
