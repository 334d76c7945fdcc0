#ifndef PLATFORM_FLUTTER_EMBEDDER_VIEW_CONTROLLER_H_
#define PLATFORM_FLUTTER_EMBEDDER_VIEW_CONTROLLER_H_

// Errors: none here; the C interface checks its arguments before it reaches this handle.

#include <memory>
#include <utility>

#include "platform/flutter/embedder/desktop_engine.h"
#include "platform/flutter/embedder/desktop_view.h"

// A running engine and its view, as one handle of the C interface. Owns both; destroying it
// destroys the view first, then the engine with its registrars and their plugins. Platform
// thread only.
struct FlutterDesktopViewController {
 public:
  FlutterDesktopViewController(std::unique_ptr<FlutterDesktopEngine> engine,
                               std::unique_ptr<FlutterDesktopView> view)
      : engine_(std::move(engine)), view_(std::move(view)) {}
  ~FlutterDesktopViewController() {
    view_.reset();
    engine_.reset();
  }

  FlutterDesktopViewController(const FlutterDesktopViewController&) = delete;
  FlutterDesktopViewController& operator=(const FlutterDesktopViewController&) = delete;

  FlutterDesktopEngine* engine() const { return engine_.get(); }
  FlutterDesktopView* view() const { return view_.get(); }

 private:
  std::unique_ptr<FlutterDesktopEngine> engine_;
  std::unique_ptr<FlutterDesktopView> view_;
};

#endif  // PLATFORM_FLUTTER_EMBEDDER_VIEW_CONTROLLER_H_
