#include "runner/window_fit.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& out, const ScreenRect& rect) {
  return out << "(" << rect.x << ", " << rect.y << ") " << rect.width << " x " << rect.height;
}

namespace {

// A Windows 10 frame at 100 %: 8-pixel borders (most of them invisible), a 31-pixel title bar.
constexpr FrameThickness kFrame96 = {8, 31, 8, 8};
// Wine's at 96 DPI (its window-managed frame): 4-pixel borders, a 19-pixel title bar.
constexpr FrameThickness kWineFrame96 = {4, 23, 4, 4};

TEST(WindowFitTest, PlacesTheWindowWhollyInTheWorkArea) {
  struct Case {
    const char* name;
    ScreenRect window;
    FrameThickness frame;
    ScreenRect work_area;
    ScreenRect expected;
  };
  const Case kCases[] = {
      // Where it fits, nothing changes: to the last pixel, and on a monitor left of the first.
      {"fits", {10, 10, 1280, 720}, kFrame96, {0, 0, 2560, 1560}, {10, 10, 1280, 720}},
      {"fits exactly", {0, 0, 1280, 720}, kFrame96, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
      {"fits on a monitor at negative coordinates",
       {-1900, 10, 1280, 720},
       kFrame96,
       {-1920, 0, 1920, 1040},
       {-1900, 10, 1280, 720}},
      // As wide as the screen: moved, not made smaller.
      {"1280 x 800 at 100 %",
       {10, 10, 1280, 720},
       kWineFrame96,
       {0, 0, 1280, 800},
       {0, 10, 1280, 720}},
      // Only too tall: made smaller all the same, to keep the aspect.
      // Client 1264 x 681 in 661 high: 1264 * 661 / 681 = 1226.9 -> 1226, + 16 = 1242.
      {"past the bottom only",
       {10, 10, 1280, 720},
       kFrame96,
       {0, 0, 1920, 700},
       {10, 0, 1242, 700}},
      // Wider than the work area: the width binds, the client area keeps its aspect.
      // Client 1264 x 681 in 1008 wide: 681 * 1008 / 1264 = 543.07 -> 543, + 39 = 582.
      {"1024 x 768 at 100 %", {10, 10, 1280, 720}, kFrame96, {0, 0, 1024, 728}, {0, 10, 1024, 582}},
      // 125 % on a 1366 x 768 laptop: 1600 x 900 at (12, 12), task bar 48 high.
      // Client 1584 x 861; the height binds: room 681, 1584 * 681 / 861 = 1252.8 -> 1252 + 16.
      {"1366 x 768 at 125 %", {12, 12, 1600, 900}, kFrame96, {0, 0, 1366, 720}, {12, 0, 1268, 720}},
      // 150 % on 1280 x 800: 1920 x 1080 at (15, 15); the width binds.
      // Client 1904 x 1041 in 1264 wide: 1041 * 1264 / 1904 = 691.08 -> 691, + 39 = 730.
      {"1280 x 800 at 150 %",
       {15, 15, 1920, 1080},
       kFrame96,
       {0, 0, 1280, 800},
       {0, 15, 1280, 730}},
      // A work area that does not start at the screen's corner (task bar at the top or left).
      // Client 1264 x 681 in 1204 wide: 681 * 1204 / 1264 = 648.7 -> 648, + 39 = 687.
      {"task bar on the left",
       {10, 10, 1280, 720},
       kFrame96,
       {60, 0, 1220, 800},
       {60, 10, 1220, 687}},
      {"on a second monitor",
       {2000, 10, 1920, 1080},
       kFrame96,
       {1920, 0, 1280, 1024},
       {1920, 10, 1280, 730}},
      // Not even the frame fits: each side cut to the work area, the corner in it.
      {"smaller than the frame", {10, 10, 1280, 720}, kFrame96, {5, 5, 12, 30}, {5, 5, 12, 30}},
      {"empty work area", {10, 10, 1280, 720}, kFrame96, {0, 0, 0, 0}, {0, 0, 1, 1}},
      // Far outside, and at the ends of int: moved in, no overflow.
      {"far right",
       {2000000000, 10, 1280, 720},
       kFrame96,
       {0, 0, 1920, 1040},
       {640, 10, 1280, 720}},
      // A square client area stays square: the height binds.
      {"huge",
       {-2147483647, -2147483647, 2147483647, 2147483647},
       kFrame96,
       {0, 0, 1920, 1040},
       {0, 0, 1017, 1040}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenRect fitted = FitWindowToWorkArea(c.window, c.frame, c.work_area);
    EXPECT_EQ(fitted, c.expected);
    if (c.work_area.width > 0) {
      EXPECT_GE(fitted.x, c.work_area.x);
      EXPECT_GE(fitted.y, c.work_area.y);
      EXPECT_LE(fitted.x + fitted.width, c.work_area.x + c.work_area.width);
      EXPECT_LE(fitted.y + fitted.height, c.work_area.y + c.work_area.height);
    }
  }
}

TEST(WindowFitTest, AShrunkWindowKeepsItsClientAspectAndFillsOneSide) {
  // Every work area from 300 x 200 up, in steps, at three frames.
  for (const FrameThickness& frame : {kFrame96, kWineFrame96, FrameThickness{12, 46, 12, 12}}) {
    for (int width = 300; width <= 2000; width += 37) {
      for (int height = 200; height <= 1200; height += 29) {
        const ScreenRect window = {15, 15, 1920, 1080};
        const ScreenRect work = {0, 0, width, height};
        ScreenRect fitted = FitWindowToWorkArea(window, frame, work);
        SCOPED_TRACE(::testing::Message() << "work area " << width << " x " << height);
        ASSERT_LE(fitted.x + fitted.width, width);
        ASSERT_LE(fitted.y + fitted.height, height);
        if (width >= 1935 && height >= 1095) {
          ASSERT_EQ(fitted, window);
          continue;
        }
        if (fitted.width == window.width && fitted.height == window.height) continue;  // moved
        ASSERT_TRUE(fitted.width == width || fitted.height == height) << fitted;
        // The client area's aspect, 1920 - 16 : 1080 - 39 and so on, within a pixel.
        const double client_width = fitted.width - frame.left - frame.right;
        const double client_height = fitted.height - frame.top - frame.bottom;
        const double wanted =
            (1920.0 - frame.left - frame.right) / (1080.0 - frame.top - frame.bottom);
        ASSERT_NEAR(client_width / client_height, wanted, wanted / client_height + 1e-9);
      }
    }
  }
}

}  // namespace
