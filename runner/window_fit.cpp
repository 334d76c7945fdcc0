#include "runner/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Contains(const ScreenRect& outer, const ScreenRect& inner) {
  // In 64 bits: a right or bottom edge may lie past the range of int.
  return inner.x >= outer.x && inner.y >= outer.y &&
         int64_t{inner.x} + inner.width <= int64_t{outer.x} + outer.width &&
         int64_t{inner.y} + inner.height <= int64_t{outer.y} + outer.height;
}

// `position` moved so that `size` pixels from it lie in the `room` pixels from `start`.
int Clamp(int position, int size, int start, int room) {
  const int64_t last = int64_t{start} + room - size;
  return static_cast<int>(std::max<int64_t>(start, std::min<int64_t>(position, last)));
}

}  // namespace

ScreenRect FitWindowToWorkArea(const ScreenRect& window, const FrameThickness& frame,
                               const ScreenRect& work_area) {
  if (Contains(work_area, window)) return window;
  const int work_width = std::max(work_area.width, 1);
  const int work_height = std::max(work_area.height, 1);
  int width = std::max(window.width, 1);
  int height = std::max(window.height, 1);
  if (width > work_width || height > work_height) {
    const int64_t frame_width = int64_t{frame.left} + frame.right;
    const int64_t frame_height = int64_t{frame.top} + frame.bottom;
    const int64_t client_width = std::max<int64_t>(width - frame_width, 1);
    const int64_t client_height = std::max<int64_t>(height - frame_height, 1);
    const int64_t room_width = work_width - frame_width;
    const int64_t room_height = work_height - frame_height;
    if (room_width < 1 || room_height < 1) {
      width = std::min(width, work_width);
      height = std::min(height, work_height);
    } else if (room_width * client_height <= room_height * client_width) {
      // The width binds: the client area as wide as there is room, its height to scale.
      width = work_width;
      height = static_cast<int>(
          std::min<int64_t>(frame_height + client_height * room_width / client_width, work_height));
    } else {
      height = work_height;
      width = static_cast<int>(
          std::min<int64_t>(frame_width + client_width * room_height / client_height, work_width));
    }
  }
  return ScreenRect{Clamp(window.x, width, work_area.x, work_width),
                    Clamp(window.y, height, work_area.y, work_height), width, height};
}
