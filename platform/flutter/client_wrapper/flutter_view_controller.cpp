#include "platform/flutter/client_wrapper/flutter_view_controller.h"

#include "platform/flutter/client_wrapper/standard_error.h"

namespace flutter {

FlutterViewController::FlutterViewController(int width, int height, const EngineProject& project)
    : engine_(std::make_unique<FlutterEngine>(project)) {
  if (engine_->engine() != nullptr) {
    controller_ = FlutterDesktopViewControllerCreate(width, height, engine_->RelinquishEngine());
  }
  if (controller_ == nullptr) {
    // The C interface has ended the engine already.
    engine_.reset();
    internal::WriteErrorLine("Failed to create view controller.");
    return;
  }
  view_ = std::make_unique<FlutterView>(FlutterDesktopViewControllerGetView(controller_));
}

FlutterViewController::~FlutterViewController() {
  view_.reset();
  if (controller_ != nullptr) FlutterDesktopViewControllerDestroy(controller_);
  // The engine has ended with the controller; its wrapper only lets go of the handlers now.
  engine_.reset();
}

void FlutterViewController::ForceRedraw() {
  if (controller_ != nullptr) FlutterDesktopViewControllerForceRedraw(controller_);
}

}  // namespace flutter
