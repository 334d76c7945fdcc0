#include "platform/flutter/embedder/desktop_view.h"

namespace tarvel_engine {
struct NativeFrame {};
}  // namespace tarvel_engine

// No window system here: frames are presented to nobody.
bool FlutterDesktopView::CreateNativeWindow(std::string*) { return true; }

void FlutterDesktopView::PresentFrame(bool) { OnPresented(); }

void FlutterDesktopView::DestroyNativeWindow() {}

void FlutterDesktopView::OnPaint() {}
