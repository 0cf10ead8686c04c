// The union of damaged rectangles: all of them covered, nothing counted
// twice, little more than they cover.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "damage.h"

namespace {

// Neither side is special to the test; the random rectangles below reach past both on purpose, so
// clipping is exercised too.
constexpr int kWidth = 300, kHeight = 200;

TEST(DamageBands, CoverTheUnionOnceInRegionOrder) {
  // The fixed seed makes each run draw the same rectangles, so a round number in a failure message
  // can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    DamageBands damage;
    damage.SetSize(kWidth, kHeight);
    // Each pixel: 1 if a rectangle added covers it, 2 if one grown to whole
    // bands does (what the union may add).
    std::vector<int> expected(kWidth * kHeight, 0);
    const int count = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
      // Left runs from -20 to 319 and top from -20 to 219, so some rectangles hang over an edge
      // and some lie wholly outside.
      const int left = static_cast<int>(random() % (kWidth + 40)) - 20;
      const int top = static_cast<int>(random() % (kHeight + 40)) - 20;
      const plat::Rect r{left, top, left + 1 + static_cast<int>(random() % 60),
                         top + 1 + static_cast<int>(random() % 60)};
      damage.Add(r);
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x) {
          expected[y * kWidth + x] = 1;
        }
      }
      // Integer division rounds the clipped top down to the start of its band: with bands of 8
      // rows, a top of 13 would give 8.
      const int bandTop = std::max(r.top, 0) / DamageBands::kBandHeight * DamageBands::kBandHeight;
      for (int y = bandTop; y < std::min(r.bottom, kHeight); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x) {
          // Only untouched pixels become 2, so a pixel that some rectangle really covers keeps its
          // 1.
          if (expected[y * kWidth + x] == 0) expected[y * kWidth + x] = 2;
        }
      }
    }
    // Going down row by row lets a mark spread from the row above, and stopping at multiples of
    // the band height keeps it out of the next band.
    for (int y = 0; y < kHeight; ++y) {  // and down to the band's end
      for (int x = 0; x < kWidth; ++x) {
        if (y % DamageBands::kBandHeight != 0 && expected[y * kWidth + x] == 0 &&
            expected[(y - 1) * kWidth + x] != 0) {
          expected[y * kWidth + x] = 2;
        }
      }
    }
    std::vector<int> covered(kWidth * kHeight, 0);
    const auto rects = damage.Rects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const plat::Rect& r = rects[i];
      ASSERT_FALSE(r.Empty());
      if (i > 0) {
        const plat::Rect& p = rects[i - 1];
        const bool sameBand = p.top == r.top;
        // Within a band the gap must be real: rectangles that merely touch, with right equal to
        // the next left, should have come out as one. Between bands touching is fine.
        ASSERT_TRUE(sameBand ? p.bottom == r.bottom && p.right < r.left : p.bottom <= r.top)
            << "round " << round << " rect " << i;
      }
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) ++covered[y * kWidth + x];
      }
    }
    // A pixel marked 2 may be covered or not, but like the others at most once.
    for (int p = 0; p < kWidth * kHeight; ++p) {
      ASSERT_LE(covered[p], 1) << "twice, round " << round;
      if (expected[p] == 1) {
        ASSERT_EQ(covered[p], 1) << "missed, round " << round;
      } else if (expected[p] == 0) {
        ASSERT_EQ(covered[p], 0) << "too much, round " << round;
      }
    }
  }
}

TEST(DamageBands, ClearEmptiesAndOutsideAddsNothing) {
  DamageBands damage;
  damage.SetSize(kWidth, kHeight);
  // Right and bottom are exclusive, so a right of 0 ends just short of the first column, and a top
  // of kHeight starts just past the last row.
  damage.Add({-50, 10, 0, 20});
  damage.Add({10, kHeight, 20, kHeight + 5});
  EXPECT_TRUE(damage.Empty());
  damage.Add({10, 10, 20, 20});
  EXPECT_FALSE(damage.Empty());
  damage.Clear();
  EXPECT_TRUE(damage.Empty());
  EXPECT_TRUE(damage.Rects().empty());
}

}  // namespace
