// The screen's pixels made from the picture in a GDI bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "builtin_picture.h"
#include "screen_pixels.h"
#include "win_canvas.h"

// Any area of the form computed on its own is that area of the whole frame:
// black around the picture, the scaled picture within bild's bounds, also
// where the bounds reach past the form (a negative top).
TEST(Screen, AnyAreaAloneIsThatAreaOfTheWholeFrame) {
  WinBitmap picture;
  ASSERT_TRUE(picture.LoadBmp(BuiltinPicture()));
  std::mt19937 random(12);
  for (auto [width, height] : {std::pair{800, 600}, {1024, 768}, {1366, 768}, {1920, 1080},
                               {640, 1000}}) {
    // Height of the picture at this width, rounded to the nearest pixel: 1366 gives 820000 / 800 =
    // 1025.
    const int shown = (600 * width + 400) / 800;
    // Centred vertically. At 1366x768 the top is -257 / 2 = -128, as the division drops the
    // fraction, and the bottom is 897.
    const plat::Rect bounds{0, (height - shown) / 2, width, (height - shown) / 2 + shown};
    ScreenPixels screen;
    screen.SetPicture(picture.Row(0), picture.Stride(), 800, 600);
    screen.SetLayout(width, height, bounds);
    // The filler differs from the zeros that part starts with, so a pixel Render skips in both
    // buffers still shows up as a mismatch.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, 0x12345678);
    screen.Render({0, 0, width, height}, frame.data(), width);
    // Only 640x1000 has a band above the picture (top 260). For the other sizes frame[0] is
    // compared with itself.
    EXPECT_EQ(frame[0], bounds.top > 0 ? 0xFF000000u : frame[0]) << width;
    for (int i = 0; i < 40; ++i) {
      const int left = std::uniform_int_distribution(0, width - 1)(random);
      const int top = std::uniform_int_distribution(0, height - 1)(random);
      // Right and bottom are exclusive and start one past left and top, so an area has at least
      // one pixel and may touch the form's edge.
      const plat::Rect area{left, top, std::uniform_int_distribution(left + 1, width)(random),
                            std::uniform_int_distribution(top + 1, height)(random)};
      std::vector<std::uint32_t> part(static_cast<std::size_t>(area.Width()) * area.Height());
      screen.Render(area, part.data(), area.Width());
      for (int y = area.top; y < area.bottom; ++y) {
        ASSERT_TRUE(std::equal(part.begin() + (y - area.top) * area.Width(),
                               part.begin() + (y - area.top + 1) * area.Width(),
                               frame.begin() + y * width + area.left))
            << width << "x" << height << " area " << area.left << "," << area.top << ","
            << area.right << "," << area.bottom << " row " << y;
      }
    }
  }
}

// A changed picture pixel changes the screen only within its footprint.
TEST(Screen, AChangeReachesNoScreenPixelOutsideItsFootprint) {
  WinBitmap picture;
  ASSERT_TRUE(picture.LoadBmp(BuiltinPicture()));
  const int width = 1366, height = 768;
  // The same bounds the test above computes for 1366x768.
  const plat::Rect bounds{0, -128, 1366, 897};
  ScreenPixels screen;
  screen.SetPicture(picture.Row(0), picture.Stride(), 800, 600);
  screen.SetLayout(width, height, bounds);
  std::vector<std::uint32_t> before(static_cast<std::size_t>(width) * height);
  screen.Render({0, 0, width, height}, before.data(), width);
  const plat::Rect changed{39, 415, 184, 560};
  for (int y = changed.top; y < changed.bottom; ++y) {
    // Flipping the three colour bytes changes every pixel of the area. SetPicture is not called
    // again, so the second Render has to see the new pixels through the pointer given earlier.
    for (int x = changed.left; x < changed.right; ++x) picture.Row(y)[x] ^= 0x00FFFFFF;
  }
  std::vector<std::uint32_t> after(before.size());
  screen.Render({0, 0, width, height}, after.data(), width);
  const plat::Rect footprint = screen.Footprint(changed);
  EXPECT_FALSE(footprint.Empty());
  int inside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels inside the footprint may stay the same; only a change outside it is a failure.
      if (before[y * width + x] == after[y * width + x]) continue;
      const bool in = x >= footprint.left && x < footprint.right && y >= footprint.top &&
                      y < footprint.bottom;
      inside += in;
      if (!in) ADD_FAILURE() << "changed outside the footprint at " << x << "," << y;
    }
  }
  // Keeps the footprint tight: one covering the whole form would need more than 524544 changed
  // pixels, but the 145x145 area scales to only about 248x248.
  EXPECT_GT(inside, footprint.Width() * footprint.Height() / 2);
}
