#ifndef PLATFORM_FLUTTER_EMBEDDER_VIEW_HOST_H_
#define PLATFORM_FLUTTER_EMBEDDER_VIEW_HOST_H_

// Errors: none; an interface between the engine and its view, whose calls cannot fail.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/flutter/embedder/flutter_windows.h"

namespace tarvel_engine {

// What a view shows: the title and the lines the application asked for.
struct ViewContent {
  std::string title;
  std::vector<std::string> lines;
};

// The view's side of whom it draws for (the engine): what to draw, the platform thread's queue,
// and word of the view's start, of each presented frame and of the view's end. The host knows
// the view only as a handle and asks it for frames through the function the view gives it, so
// neither side depends on the other's class. Outlives the view it is given to.
class ViewHost {
 public:
  virtual const ViewContent& content() const = 0;
  // Runs `task` later on the platform thread.
  virtual void PostTask(std::function<void()> task) = 0;
  // From the view once it exists; the host calls `content_changed` (platform thread) whenever
  // what the view shows is different, until the view detaches.
  virtual void AttachView(FlutterDesktopView* view, std::function<void()> content_changed) = 0;
  // After each presented frame, with the view's count of them.
  virtual void OnFramePresented(uint64_t frame_number) = 0;
  // From the view's destructor.
  virtual void DetachView(FlutterDesktopView* view) = 0;

 protected:
  ~ViewHost() = default;
};

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_VIEW_HOST_H_
