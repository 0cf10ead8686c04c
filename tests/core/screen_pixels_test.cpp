// The way from the picture to the screen, on the built-in picture: any area
// alone is that area of the whole frame, a change stays inside its
// footprint, and what changed is what is sent, in bands that add up to it.
#include "screen_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "builtin_picture.h"

namespace {

// The built-in BMP's pixels as a platform's bitmap holds them: 0x00RRGGBB,
// top row first (the file stores them bottom-up as B, G, R).
std::vector<std::uint32_t> PicturePixels() {
  const auto bmp = BuiltinPicture();
  std::vector<std::uint32_t> pixels(800 * 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::uint8_t* p = bmp.data() + 54 + (599 - y) * 2400 + x * 3;
      pixels[y * 800 + x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  }
  return pixels;
}

bool Inside(const plat::Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class ScreenPixelsTest : public ::testing::Test {
 protected:
  void Show(int width, int height, const plat::Rect& bounds) {
    screen.SetPicture(picture.data(), 800, 800, 600);
    screen.SetLayout(width, height, bounds);
  }
  std::vector<std::uint32_t> picture = PicturePixels();
  ScreenPixels screen;
};

// Any area of the form computed on its own is that area of the whole frame:
// black around the picture, the scaled picture within bild's bounds, also
// where the bounds reach past the form (a negative top).
TEST_F(ScreenPixelsTest, AnyAreaAloneIsThatAreaOfTheWholeFrame) {
  std::mt19937 random(12);
  for (auto [width, height] : {std::pair{800, 600}, {1024, 768}, {1366, 768}, {1920, 1080},
                               {640, 1000}}) {
    const int shown = (600 * width + 400) / 800;
    const plat::Rect bounds{0, (height - shown) / 2, width, (height - shown) / 2 + shown};
    Show(width, height, bounds);
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, 0x12345678);
    screen.Render({0, 0, width, height}, frame.data(), width);
    EXPECT_EQ(frame[0], bounds.top > 0 ? 0xFF000000u : frame[0]) << width;
    for (int i = 0; i < 40; ++i) {
      const int left = std::uniform_int_distribution(0, width - 1)(random);
      const int top = std::uniform_int_distribution(0, height - 1)(random);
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
TEST_F(ScreenPixelsTest, AChangeReachesNoScreenPixelOutsideItsFootprint) {
  const int width = 1366, height = 768;
  Show(width, height, {0, -128, 1366, 897});
  std::vector<std::uint32_t> before(static_cast<std::size_t>(width) * height);
  screen.Render({0, 0, width, height}, before.data(), width);
  const plat::Rect changed{39, 415, 184, 560};
  for (int y = changed.top; y < changed.bottom; ++y) {
    for (int x = changed.left; x < changed.right; ++x) picture[y * 800 + x] ^= 0x00FFFFFF;
  }
  std::vector<std::uint32_t> after(before.size());
  screen.Render({0, 0, width, height}, after.data(), width);
  const plat::Rect footprint = screen.Footprint(changed);
  EXPECT_FALSE(footprint.Empty());
  int inside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (before[y * width + x] == after[y * width + x]) continue;
      const bool in = Inside(footprint, x, y);
      inside += in;
      if (!in) ADD_FAILURE() << "changed outside the footprint at " << x << "," << y;
    }
  }
  EXPECT_GT(inside, footprint.Width() * footprint.Height() / 2);
}

// What is reported changed is sent once, cut to the screen; a new layout
// forgets it.
TEST_F(ScreenPixelsTest, WhatChangedIsTakenOnceCutToTheScreen) {
  Show(1366, 768, {0, -128, 1366, 897});
  EXPECT_FALSE(screen.HasChanged());
  screen.Changed({39, 415, 184, 560});
  screen.Changed({0, 0, 800, 10});  // above the screen's top: nothing to send
  ASSERT_TRUE(screen.HasChanged());
  const std::vector<plat::Rect> sent = screen.TakeChanged();
  ASSERT_EQ(sent.size(), 1u);
  plat::Rect footprint = screen.Footprint({39, 415, 184, 560});
  ASSERT_GT(footprint.bottom, 768);  // the dial reaches below the screen
  footprint.bottom = 768;
  EXPECT_EQ(sent[0], footprint);
  EXPECT_FALSE(screen.HasChanged());
  EXPECT_TRUE(screen.TakeChanged().empty());
  screen.Changed({39, 415, 184, 560});
  screen.SetLayout(1366, 768, {0, -128, 1366, 897});
  EXPECT_FALSE(screen.HasChanged());
}

// Sent band by band, an area arrives whole: the bands tile it, and each
// holds the frame's pixels there.
TEST_F(ScreenPixelsTest, BandsTileTheAreaWithTheFramesPixels) {
  const int width = 3840, height = 2160;
  Show(width, height, {0, -360, 3840, 2520});
  const std::vector<std::uint32_t> frame = screen.RenderFrame();
  for (const plat::Rect& area : {plat::Rect{0, 0, width, height}, plat::Rect{100, 1500, 900, 2200},
                                 plat::Rect{-5, -5, 20, 20}}) {
    const plat::Rect cut{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
                         std::min(area.bottom, height)};
    std::vector<int> covered(static_cast<std::size_t>(width) * height, 0);
    int bands = 0;
    screen.Send(area, [&](const plat::Rect& band, const std::uint32_t* pixels) {
      ++bands;
      for (int y = band.top; y < band.bottom; ++y) {
        for (int x = band.left; x < band.right; ++x) {
          ++covered[y * width + x];
          ASSERT_EQ(pixels[(y - band.top) * band.Width() + (x - band.left)], frame[y * width + x])
              << x << "," << y;
        }
      }
    });
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) wrong += covered[y * width + x] != (Inside(cut, x, y) ? 1 : 0);
    }
    EXPECT_EQ(wrong, 0) << area.left << "," << area.top;
    EXPECT_GT(bands, 0);
  }
}

// The one place that cuts an area into bands of rows: every way to the
// screen sends what it gives.
struct BandCase {
  plat::Rect area;
  std::size_t maxPixels;
  std::vector<plat::Rect> bands;
};

TEST(ScreenPixelsBands, WholeRowsTopToBottomWithinTheLimit) {
  const BandCase cases[] = {
      {{0, 0, 10, 4}, 40, {{0, 0, 10, 4}}},                           // fits in one
      {{0, 0, 10, 4}, 25, {{0, 0, 10, 2}, {0, 2, 10, 4}}},            // two rows a band
      {{5, 3, 15, 8}, 20, {{5, 3, 15, 5}, {5, 5, 15, 7}, {5, 7, 15, 8}}},  // the last shorter
      {{0, 0, 100, 3}, 10, {{0, 0, 100, 1}, {0, 1, 100, 2}, {0, 2, 100, 3}}},  // a row at least
      {{0, -2, 4, 2}, 8, {{0, -2, 4, 0}, {0, 0, 4, 2}}},              // above the screen's top
      {{3, 3, 3, 9}, 100, {}},                                        // empty
  };
  for (const BandCase& c : cases) {
    std::vector<plat::Rect> got;
    ScreenPixels::Bands(c.area, c.maxPixels, [&](const plat::Rect& band) { got.push_back(band); });
    ASSERT_EQ(got.size(), c.bands.size()) << c.area.left << "," << c.area.top << " " << c.maxPixels;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(got[i].left == c.bands[i].left && got[i].top == c.bands[i].top &&
                  got[i].right == c.bands[i].right && got[i].bottom == c.bands[i].bottom)
          << "band " << i << " of " << c.area.left << "," << c.area.top << " " << c.maxPixels;
    }
  }
}

}  // namespace
