/*
 * Checks the arithmetic for placing the picture and the clock hands against results worked out by
 * hand. The layout tests fit an 800 x 600 picture to the screen's width and pin down how its
 * height and top edge are rounded. The hand tests read offsets as pixels from the centre, y
 * growing downward, and then sweep the whole day for limits that hold at any time.
 */
#include <gtest/gtest.h>

#include "geometry.h"

namespace {

using geometry::ImageLayout;
using geometry::Offset;

TEST(Layout, FitsThePictureToTheScreenWidthAndCentresIt) {
  // Expected values are top, width, height. 1280 x 1024 gives a height of 1280 * 600 / 800 = 960
  // and a top of (1024 - 960) / 2 = 32; a negative top means the picture overhangs the screen.
  struct { int w, h; ImageLayout expected; } cases[] = {
      {640, 480, {0, 640, 480}},       {800, 600, {0, 800, 600}},
      {1024, 768, {0, 1024, 768}},     {1280, 1024, {32, 1280, 960}},
      {1366, 768, {-128, 1366, 1025}}, {1680, 1050, {-105, 1680, 1260}},
      {1920, 1080, {-180, 1920, 1440}}, {1600, 1200, {0, 1600, 1200}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(geometry::LayoutForScreen(c.w, c.h, 800, 600), c.expected) << c.w << "x" << c.h;
  }
}

TEST(Layout, HalvesRoundToEvenAndTheTopTruncatesTowardZero) {
  // 1 wide: 600 * 0.00125 = 0.75 -> 1; 4 wide: exactly 3.
  EXPECT_EQ(geometry::ScaledHeight(1, 800, 600), 1);
  EXPECT_EQ(geometry::ScaledHeight(4, 800, 600), 3);
  // 12 * 0.5 = 6; 3 * (1/2) = 1.5 -> 2, 5 * (1/2) = 2.5 -> 2 (to even).
  EXPECT_EQ(geometry::ScaledHeight(1, 2, 3), 2);
  EXPECT_EQ(geometry::ScaledHeight(1, 2, 5), 2);
  // 3.5 goes up to 4 while 2.5 went down to 2, so rounding halves always up or always down would
  // fail.
  EXPECT_EQ(geometry::ScaledHeight(1, 2, 7), 4);
  // 1366 / 800 as a double lies just above 1.7075, so 1024.5 rounds up.
  EXPECT_EQ(geometry::ScaledHeight(1366, 800, 600), 1025);
  // A negative odd difference truncates toward zero: -257 / 2 = -128.
  EXPECT_EQ(geometry::LayoutForScreen(1366, 768, 800, 600).top, -128);
}

struct HandCase {
  const char* what;
  Offset got;
  Offset expected;
};

TEST(Hands, EndPointsAtTheWorkedTimes) {
  const int r = 72;
  // Parts are truncated, not rounded: second 1 is 6 degrees, where 72 * sin = 7.53 and 72 * cos =
  // 71.6 give 7 and -71.
  const HandCase cases[] = {
      {"second 0", geometry::SecondHand(0, r), {0, -72}},
      {"second 1", geometry::SecondHand(1, r), {7, -71}},
      {"second 15", geometry::SecondHand(15, r), {72, 0}},
      {"second 30", geometry::SecondHand(30, r), {0, 72}},
      {"second 45", geometry::SecondHand(45, r), {-72, 0}},
      {"minute 0", geometry::MinuteHand(0, r), {0, -72}},
      {"hour 00:00", geometry::HourHand(0, 0, r), {0, -43}},
      {"hour 12:00", geometry::HourHand(12, 0, r), {0, -43}},
      {"hour 03:00", geometry::HourHand(3, 0, r), {43, 0}},
      {"hour 15:00", geometry::HourHand(15, 0, r), {43, 0}},
      {"hour 00:30", geometry::HourHand(0, 30, r), {11, -41}},
      {"hour 01:30", geometry::HourHand(1, 30, r), {30, -30}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.what << ": got (" << c.got.dx << ", " << c.got.dy << ")";
  }
}

TEST(Hands, StayWithinTheRadiusAllDay) {
  for (int v = 0; v < 60; ++v) {
    const auto s = geometry::SecondHand(static_cast<std::uint8_t>(v), 72);
    EXPECT_LE(s.dx * s.dx + s.dy * s.dy, 72 * 72) << v;
    // Where the exact value is a whole number either neighbour is fine.
    if (v % 5 == 0 && v % 15 != 0) {
      // At 30 or 60 degrees the parts are 36 and 62.35; 36 may come out a hair low and truncate to
      // 35.
      EXPECT_GE(std::abs(s.dx) + std::abs(s.dy), 35 + 62) << v;
    }
  }
  for (int h = 0; h < 24; ++h) {
    for (int m = 0; m < 60; ++m) {
      const auto e = geometry::HourHand(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m), 72);
      EXPECT_LE(e.dx * e.dx + e.dy * e.dy, 44 * 44);
      // Times twelve hours apart must agree exactly, not just within a pixel.
      EXPECT_EQ(e, geometry::HourHand(static_cast<std::uint8_t>((h + 12) % 24),
                                      static_cast<std::uint8_t>(m), 72));
    }
  }
}

}  // namespace
