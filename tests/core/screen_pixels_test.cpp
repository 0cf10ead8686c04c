// The one place that cuts an area into bands of rows: every way to the
// screen sends what it gives.
#include <gtest/gtest.h>

#include <vector>

#include "screen_pixels.h"

namespace {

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
