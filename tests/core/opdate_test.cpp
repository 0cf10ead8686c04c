/*
 * Checks time-of-day arithmetic in whole seconds, where a result must lie from 0 to 86399. Most
 * tests pass plain numbers to the functions for shifting, joining, splitting, adding and
 * subtracting. The clock tests fix the computer's time and change the global offsets, so that
 * local and UTC readings can be compared with exact values.
 */
#include <gtest/gtest.h>

#include "OpDate.h"
#include "program_values_guard.h"

namespace {

struct ShiftCase {
  std::int32_t offset;
  int hoursAdded;  // as the clock shows it, -23 to 23
};

TEST(OpDate, OffsetRuleShiftsBySignTimesMagnitudeMod256Mod24) {
  // The magnitude is taken mod 256 first and mod 24 second: 300 gives 44, then 20, whereas 300 mod
  // 24 alone would give 12. INT32_MIN is a case of its own because its magnitude, 2^31, does not
  // fit in a signed 32-bit integer.
  const ShiftCase cases[] = {
      {-1, -1}, {0, 0},     {-9, -9},    {23, 23},   {24, 0},     {-24, 0},
      {48, 0},  {25, 1},    {-25, -1},   {99, 3},    {255, 15},   {-255, -15},
      {256, 0}, {-256, 0},  {280, 0},    {300, 20},  {-300, -20}, {INT32_MIN, 0},
      {INT32_MAX, 15},
  };
  const TDaySeconds noon = 12 * 3600;
  for (const auto& c : cases) {
    // A day is added before the remainder because % keeps a negative sign: noon less 23 hours is
    // -39600, which becomes 46800.
    const TDaySeconds expected = (noon + c.hoursAdded * 3600 + 86400) % 86400;
    EXPECT_EQ(ShiftedDaySeconds(noon, c.offset), expected) << "offset " << c.offset;
  }
}

struct ExampleCase {
  int h, m, s;
  std::int32_t offset;
  int eh, em, es;
};

TEST(OpDate, WorkedExamplesWrapAtMidnight) {
  const ExampleCase cases[] = {
      {0, 30, 0, -1, 23, 30, 0},  {0, 0, 0, -1, 23, 0, 0},   {23, 30, 0, 2, 1, 30, 0},
      {23, 59, 59, 1, 0, 59, 59}, {12, 0, 0, 99, 15, 0, 0},  {5, 0, 0, -9, 20, 0, 0},
      {10, 0, 0, 24, 10, 0, 0},   {10, 0, 0, 300, 6, 0, 0},  {10, 0, 0, -300, 14, 0, 0},
      {10, 0, 0, 256, 10, 0, 0},
  };
  for (const auto& c : cases) {
    const TDaySeconds t = c.h * 3600 + c.m * 60 + c.s;
    EXPECT_EQ(ShiftedDaySeconds(t, c.offset), c.eh * 3600 + c.em * 60 + c.es)
        << c.h << ":" << c.m << ":" << c.s << " offset " << c.offset;
  }
}

TEST(OpDate, JoinReducesHoursAndWrapsOnlyTheTotal) {
  EXPECT_EQ(JoinDaySeconds(1, 0, 0), 3600);
  EXPECT_EQ(JoinDaySeconds(24, 0, 0), 0);
  // 82800 + 15300 + 255 = 98355, less 86400 is 11955: minutes and seconds above 59 count in full.
  EXPECT_EQ(JoinDaySeconds(23, 255, 255), 11955);
  EXPECT_EQ(JoinDaySeconds(255, 255, 255), (15 * 3600 + 255 * 60 + 255) % 86400);
}

TEST(OpDate, AddAndSubtractStayWithinTheDay) {
  EXPECT_EQ(AddDaySpan(86399, 0, 0, 1), 0);
  EXPECT_EQ(SubtractDaySpan(0, 0, 0, 1), 86399);
  EXPECT_EQ(SubtractDaySpan(0, 23, 255, 255), 86400 - 11955);
  for (TDaySeconds t : {0, 1, 43200, 86399}) {
    for (int h : {0, 1, 23, 24, 255}) {
      const auto up = AddDaySpan(t, static_cast<std::uint8_t>(h), 255, 255);
      const auto down = SubtractDaySpan(t, static_cast<std::uint8_t>(h), 255, 255);
      EXPECT_GE(up, 0);
      EXPECT_LT(up, 86400);
      EXPECT_GE(down, 0);
      EXPECT_LT(down, 86400);
    }
  }
}

TEST(OpDate, SplitGivesHoursMinutesSeconds) {
  struct { TDaySeconds t; int h, m, s; } cases[] = {
      {0, 0, 0, 0}, {3661, 1, 1, 1}, {86399, 23, 59, 59}, {43200, 12, 0, 0}};
  for (const auto& c : cases) {
    // 99 matches no expected part, so an output left unwritten shows up.
    std::uint8_t h = 99, m = 99, s = 99;
    SplitDaySeconds(c.t, h, m, s);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(s, c.s);
  }
}

class ClockTest : public ::testing::Test {
 protected:
  ProgramValuesGuard kept_;
};

TEST_F(ClockTest, MillisecondsAreDroppedNotRounded) {
  // Rounding up would give 86400, which is outside the day.
  SetFixedClock(23, 59, 59, 999);
  EXPECT_EQ(ComputerDaySeconds(), 86399);
}

TEST_F(ClockTest, DefaultOffsetsPutUtcAnHourBehindLocal) {
  SetFixedClock(0, 30, 0);
  EXPECT_EQ(LocalDaySeconds(), 30 * 60);
  EXPECT_EQ(UtcDaySeconds(), 23 * 3600 + 30 * 60);
  localOffset = 2;
  utcOffset = 300;
  EXPECT_EQ(LocalDaySeconds(), 2 * 3600 + 30 * 60);
  // Counted from the computer's clock, not from local time: 0:30 plus 20 hours.
  EXPECT_EQ(UtcDaySeconds(), 20 * 3600 + 30 * 60);
}

TEST(OpDate, SystemClockGivesATimeOfDay) {
  const TDaySeconds t = ComputerDaySeconds();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400);
}

}  // namespace
