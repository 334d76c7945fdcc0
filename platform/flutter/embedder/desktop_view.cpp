#include "platform/flutter/embedder/desktop_view.h"

FlutterDesktopView::FlutterDesktopView(tarvel_engine::ViewHost* host, int width, int height)
    : host_(host),
      width_(width),
      height_(height),
      self_(std::make_shared<FlutterDesktopView*>(this)) {}

std::unique_ptr<FlutterDesktopView> FlutterDesktopView::Create(tarvel_engine::ViewHost* host,
                                                               int width, int height,
                                                               std::string* error) {
  if (width < 0 || height < 0) {
    *error = "the view's size " + std::to_string(width) + " x " + std::to_string(height) +
             " is negative";
    return nullptr;
  }
  std::unique_ptr<FlutterDesktopView> view(new FlutterDesktopView(host, width, height));
  if (!view->CreateNativeWindow(error)) return nullptr;
  // The host drops the function when the view detaches, in its destructor.
  FlutterDesktopView* attached = view.get();
  host->AttachView(attached, [attached] { attached->ScheduleFrame(); });
  return view;
}

FlutterDesktopView::~FlutterDesktopView() {
  *self_ = nullptr;
  host_->DetachView(this);
  DestroyNativeWindow();
}

void FlutterDesktopView::ScheduleFrame() {
  if (frame_scheduled_) return;
  frame_scheduled_ = true;
  std::shared_ptr<FlutterDesktopView*> self = self_;
  host_->PostTask([self] {
    FlutterDesktopView* view = *self;
    // Not when a frame was drawn since it was asked for (ForceRedraw, a paint after a resize):
    // that frame shows the content as it is, and a second one would only repeat it, as would
    // happen at every start, just before the window shows.
    if (view == nullptr || !view->frame_scheduled_) return;
    view->PresentFrame(true);
  });
}

void FlutterDesktopView::ForceRedraw() { PresentFrame(true); }

void FlutterDesktopView::OnPresented() {
  frame_scheduled_ = false;
  ++frame_count_;
  host_->OnFramePresented(frame_count_);
}
