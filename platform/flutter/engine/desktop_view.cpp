/*
 * Creates a view with its native window, merges frame requests and reports presented frames to the
 * engine. ScheduleFrame keeps at most one task pending, while ForceRedraw draws at once; both end
 * in DrawAndPresent. A queued task reaches the view through self_, which the destructor clears
 * first.
 */
#include "platform/flutter/engine/desktop_view.h"

#include "platform/flutter/engine/desktop_engine.h"

FlutterDesktopView::FlutterDesktopView(FlutterDesktopEngine* engine, int width, int height)
    : engine_(engine),
      width_(width),
      height_(height),
      self_(std::make_shared<FlutterDesktopView*>(this)) {}

std::unique_ptr<FlutterDesktopView> FlutterDesktopView::Create(FlutterDesktopEngine* engine,
                                                               int width, int height,
                                                               std::string* error) {
  if (width < 0 || height < 0) {
    *error = "the view's size " + std::to_string(width) + " x " + std::to_string(height) +
             " is negative";
    return nullptr;
  }
  std::unique_ptr<FlutterDesktopView> view(new FlutterDesktopView(engine, width, height));
  // On failure the unique_ptr deletes the view, so the destructor also runs for a view whose
  // window was not created.
  if (!view->CreateNativeWindow(error)) return nullptr;
  return view;
}

FlutterDesktopView::~FlutterDesktopView() {
  *self_ = nullptr;
  engine_->DetachView(this);
  DestroyNativeWindow();
}

void FlutterDesktopView::ScheduleFrame() {
  if (frame_scheduled_) return;
  frame_scheduled_ = true;
  std::shared_ptr<FlutterDesktopView*> self = self_;
  engine_->task_runner()->PostTask([self] {
    FlutterDesktopView* view = *self;
    if (view == nullptr) return;
    // Cleared before drawing, so that a request made during the draw queues another frame.
    view->frame_scheduled_ = false;
    view->DrawAndPresent(true);
  });
}

void FlutterDesktopView::ForceRedraw() { DrawAndPresent(true); }

void FlutterDesktopView::OnPresented() {
  ++frame_count_;
  engine_->OnFramePresented(frame_count_);
}
