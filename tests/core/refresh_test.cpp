// What a refresh reports as changed, on the recording platform: the same
// readings draw and report nothing, a new second reports where the second
// hands were and are, and the first drawing reports all it drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "OpDate.h"
#include "fake_platform.h"
#include "geometry.h"
#include "hauptw.h"
#include "program_values_guard.h"

namespace {

class Refresh : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFixedClock(10, 8, 30);
    lockFileName = "/dev/null/none";
    form = std::make_unique<THauptwin>(platform);
    form->FormResize();
  }
  void TearDown() override { form.reset(); }
  // Runs a tick; returns what it drew and what it reported.
  std::pair<std::size_t, std::vector<plat::Rect>> Tick() {
    const std::size_t logged = platform.log.size();
    platform.display->invalidated.clear();
    form->TimerUhrTimer();
    return {platform.log.size() - logged, platform.display->invalidated};
  }
  static bool Covers(const std::vector<plat::Rect>& rects, int x, int y) {
    return std::any_of(rects.begin(), rects.end(), [&](const plat::Rect& r) {
      return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
  }

  ProgramValuesGuard kept_;
  FakePlatform platform;
  std::unique_ptr<THauptwin> form;
};

TEST_F(Refresh, TheFirstReportsTheDialsAndTheCaption) {
  const auto [drawn, reported] = Tick();
  EXPECT_GT(drawn, 0u);
  for (const plat::Rect& square : {plat::Rect{39, 215, 184, 360}, plat::Rect{39, 415, 184, 560}}) {
    EXPECT_NE(std::find(reported.begin(), reported.end(), square), reported.end());
  }
  EXPECT_NE(std::find(reported.begin(), reported.end(), form->captionArea), reported.end());
}

TEST_F(Refresh, TheSameReadingsDrawNothingAndStillCount) {
  Tick();
  for (int i = 0; i < 3; ++i) {
    const auto [drawn, reported] = Tick();
    EXPECT_EQ(drawn, 0u);
    EXPECT_TRUE(reported.empty());
  }
  EXPECT_EQ(form->tickCount, 4);
}

// The caption is drawn at the first refresh, and later only when a dial's
// restored rectangle reaches under it: a long caption runs into the lower
// dial, where the second hand at half past reaches down to its bottom.
TEST_F(Refresh, TheCaptionIsDrawnAgainOnlyWhereRestoredUnder) {
  form = std::make_unique<THauptwin>(platform);
  form->captionText = "QZ0TRX  73 de Hans Berlin";
  form->FormResize();
  const auto captions = [&](std::size_t from) {
    return std::count_if(platform.log.begin() + static_cast<std::ptrdiff_t>(from), platform.log.end(),
                         [](const std::string& line) { return line.starts_with("picture.TextOut"); });
  };
  struct Step {
    int second;
    bool drawn;
  } steps[] = {{15, true}, {16, false}, {30, true}, {44, true}, {45, false}};
  for (const Step& step : steps) {
    SetFixedClock(10, 8, step.second);
    const std::size_t logged = platform.log.size();
    const auto reported = Tick().second;
    EXPECT_EQ(captions(logged), step.drawn ? 1 : 0) << step.second;
    EXPECT_EQ(std::find(reported.begin(), reported.end(), form->captionArea) != reported.end(),
              step.drawn)
        << step.second;
  }
}

TEST_F(Refresh, ANewSecondReportsWhereTheSecondHandsWereAndAre) {
  Tick();
  SetFixedClock(10, 8, 31);
  const auto [drawn, reported] = Tick();
  EXPECT_GT(drawn, 0u);
  // Both dials, every point along the old and the new second hand.
  for (const int cy : {287, 487}) {
    for (const int s : {30, 31}) {
      const auto end = geometry::SecondHand(static_cast<std::uint8_t>(s), 72);
      for (int step = 0; step <= 8; ++step) {
        const int x = 111 + end.dx * step / 8, y = cy + end.dy * step / 8;
        EXPECT_TRUE(Covers(reported, x, y)) << "second " << s << " at " << x << "," << y;
      }
    }
  }
  // The minute and hour hands stayed: far from both second hands, nothing.
  const auto minute = geometry::MinuteHand(8, 72);
  EXPECT_FALSE(Covers(reported, 111 + minute.dx, 487 + minute.dy));
  EXPECT_FALSE(Covers(reported, 700, 560));  // the caption
}

TEST_F(Refresh, ANewMinuteReportsTheHandsThatMoved) {
  // 10:14:59 to 10:15:00: the local hour hand moves a pixel, the UTC one
  // (09:14 to 09:15) does not.
  SetFixedClock(10, 14, 59);
  Tick();
  SetFixedClock(10, 15, 0);
  const auto reported = Tick().second;
  for (const int m : {14, 15}) {
    const auto end = geometry::MinuteHand(static_cast<std::uint8_t>(m), 72);
    EXPECT_TRUE(Covers(reported, 111 + end.dx, 487 + end.dy)) << "minute " << m;
  }
  for (const auto& [hour, cy, moves] : {std::tuple{10, 487, true}, std::tuple{9, 287, false}}) {
    const auto was = geometry::HourHand(static_cast<std::uint8_t>(hour), 14, 72);
    const auto is = geometry::HourHand(static_cast<std::uint8_t>(hour), 15, 72);
    ASSERT_EQ(was != is, moves) << hour;
    EXPECT_EQ(Covers(reported, 111 + was.dx, cy + was.dy), moves) << hour;
    EXPECT_EQ(Covers(reported, 111 + is.dx, cy + is.dy), moves) << hour;
  }
}

}  // namespace
